# The app is built as one library per layer, each seeing only the layers below it:
# a layer's include path is a folder of links to exactly those layers, so an
# include from a layer above fails to build. The layers' objects are put together
# into the shared library OrlaviApp that the host, the tour and the tests load.

set(ORLAVI_LAYER_VIEWS ${CMAKE_BINARY_DIR}/layer-views)

# orlavi_layer(NAME <layer> SEES <lower layers...> QT <Qt modules...> [LINKS <targets...>] [PCH <pch target>]
#              [HIDES <layer/header.h...>])
# HIDES leaves headers of a seen layer out of this layer's view: the layer sees
# that folder as a folder of links to its other files.
function(orlavi_layer)
  cmake_parse_arguments(L "" "NAME;PCH" "SEES;QT;LINKS;EXTRA;HIDES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${L_NAME}/*.cpp ${CMAKE_SOURCE_DIR}/${L_NAME}/*.h)
  set(target orlavi_${L_NAME})
  add_library(${target} OBJECT ${sources} ${L_EXTRA})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)

  set(view ${ORLAVI_LAYER_VIEWS}/${L_NAME})
  file(MAKE_DIRECTORY ${view})
  foreach(seen ${L_NAME} ${L_SEES})
    set(hidden "")
    foreach(header ${L_HIDES})
      if(header MATCHES "^${seen}/")
        list(APPEND hidden ${header})
      endif()
    endforeach()
    if(hidden)
      # A real folder of links to the files that are not hidden, made afresh.
      if(IS_SYMLINK ${view}/${seen})
        file(REMOVE ${view}/${seen})
      endif()
      file(MAKE_DIRECTORY ${view}/${seen})
      file(GLOB present RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${seen}/*.h)
      foreach(header ${present})
        if(header IN_LIST hidden)
          file(REMOVE ${view}/${header})
        elseif(NOT EXISTS ${view}/${header})
          file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${header} ${view}/${header} SYMBOLIC COPY_ON_ERROR)
        endif()
      endforeach()
    else()
      if(IS_DIRECTORY ${view}/${seen} AND NOT IS_SYMLINK ${view}/${seen})
        file(REMOVE_RECURSE ${view}/${seen}) # hid something before
      endif()
      if(NOT EXISTS ${view}/${seen})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${seen} ${view}/${seen} SYMBOLIC COPY_ON_ERROR)
      endif()
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE ${view} ${CMAKE_BINARY_DIR}/exports)
  # Compiled outside OrlaviApp itself, so each layer says it builds it (exports on Windows).
  target_compile_definitions(${target} PRIVATE OrlaviApp_EXPORTS)

  foreach(seen ${L_SEES})
    target_link_libraries(${target} PUBLIC orlavi_${seen})
  endforeach()
  foreach(module ${L_QT})
    target_link_libraries(${target} PUBLIC Qt6::${module})
  endforeach()
  target_link_libraries(${target} PUBLIC ${L_LINKS} orlavi_build_options)
  if(L_PCH)
    target_precompile_headers(${target} REUSE_FROM ${L_PCH})
  endif()
  set_property(GLOBAL APPEND PROPERTY ORLAVI_LAYERS ${target})
endfunction()

# Probes compiled with exactly a layer's include path: the ones that reach upwards
# must fail, the controls beside them must build (so a failure means the include,
# not a broken probe). CTest runs them, so the layering cannot quietly stop being
# enforced.
# orlavi_layer_probe(<probe> <layer> builds|refuses [NAME <test name>]): NAME lets one probe run for several layers.
function(orlavi_layer_probe name layer expect)
  cmake_parse_arguments(P "" "NAME" "" ${ARGN})
  set(source ${name})
  if(P_NAME)
    set(name ${P_NAME})
  endif()
  add_test(NAME layering_${expect}_${name}
           COMMAND ${CMAKE_CXX_COMPILER} -std=gnu++20 -fsyntax-only
                   "-I$<JOIN:$<TARGET_PROPERTY:orlavi_${layer},INCLUDE_DIRECTORIES>,;-I>"
                   ${CMAKE_SOURCE_DIR}/cmake/probes/${source}.cpp
           COMMAND_EXPAND_LISTS)
  set_tests_properties(layering_${expect}_${name} PROPERTIES TIMEOUT 120)
  if(expect STREQUAL "refuses")
    set_tests_properties(layering_${expect}_${name} PROPERTIES WILL_FAIL TRUE)
  endif()
endfunction()
