# Precompiled headers: Qt, QCoro and the JSON library are parsed once per kind of
# target instead of once per file. The layers without widgets get a header set
# without them, so the precompiled header cannot hide a wrong include there.

set(ORLAVI_PCH_CORE
  <QtCore/QtCore> <QtNetwork/QNetworkAccessManager> <QtNetwork/QNetworkReply> <QtNetwork/QNetworkRequest>
  <QCoro/QCoroTask> <QCoro/QCoroNetworkReply> <QCoro/QCoroSignal> <QCoro/QCoroTimer>
  <nlohmann/json.hpp>
  <optional> <memory> <functional> <vector> <string> <string_view>)
set(ORLAVI_PCH_GUI ${ORLAVI_PCH_CORE}
  <QtGui/QtGui> <QtWidgets/QtWidgets>)

function(_orlavi_pch name)
  cmake_parse_arguments(P "" "" "HEADERS;LINKS;DEFINES" ${ARGN})
  set(src ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// compiled only to make the precompiled header\n")
  endif()
  add_library(${name} OBJECT ${src})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
  target_link_libraries(${name} PUBLIC ${P_LINKS} orlavi_build_options)
  target_compile_definitions(${name} PRIVATE ${P_DEFINES})
  target_precompile_headers(${name} PRIVATE ${P_HEADERS})
endfunction()

set(_core_links Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network nlohmann_json::nlohmann_json)
_orlavi_pch(orlavi_pch_core HEADERS ${ORLAVI_PCH_CORE} LINKS ${_core_links} DEFINES OrlaviApp_EXPORTS)
_orlavi_pch(orlavi_pch_gui HEADERS ${ORLAVI_PCH_GUI} LINKS ${_core_links} Qt6::Gui Qt6::Widgets DEFINES OrlaviApp_EXPORTS)
