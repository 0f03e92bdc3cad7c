# Installs the build into PREFIX and starts the installed program with --version.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${rc}")
endif()
foreach(f bin/orlavi bin/orlavi-demo share/applications/example.orlavi.Orlavi.desktop
          share/metainfo/example.orlavi.Orlavi.metainfo.xml share/icons/hicolor/256x256/apps/orlavi.png)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
# Started with a plain environment, so only the run path can find the library.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${PREFIX}/bin/orlavi --version
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "2\\.")
  message(FATAL_ERROR "the installed program did not start: ${rc} ${out} ${err}")
endif()
file(REMOVE_RECURSE ${PREFIX})
