# Precompiled headers (Qt, Eigen, GoogleTest) per library and test program.
# They pay when nothing is cached: a clean build, as in CI. With ccache in use
# they stay off by default, since every work tree's own precompiled header would
# keep ccache from sharing objects between work trees. -DTARVEX_PCH=ON/OFF decides.
if(CCACHE_PROGRAM AND NOT "$ENV{CCACHE_DISABLE}")
  set(tarvex_pch_default OFF)
else()
  set(tarvex_pch_default ON)
endif()
option(TARVEX_PCH "Precompiled Qt, Eigen and GoogleTest headers per target" ${tarvex_pch_default})
if(TARVEX_PCH AND CCACHE_PROGRAM)
  # ccache caches compilations that use a precompiled header only with these.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
endif()

set(TARVEX_PCH_CORE <QObject> <QString> <QStringList> <QVector> <QList> <QMap> <QHash> <QVariant>
    <QByteArray> <QDebug> <QFile> <QDir> <QFileInfo> <QThread> <QMutex> <QTimer> <QSettings>
    <algorithm> <atomic> <cmath> <cstdint> <functional> <memory> <mutex> <vector>)
set(TARVEX_PCH_WIDGETS <QWidget> <QDialog> <QLabel> <QPushButton> <QLineEdit> <QComboBox> <QLayout>)
set(TARVEX_PCH_EIGEN <Eigen/Dense>)
set(TARVEX_PCH_TEST <gtest/gtest.h> <gmock/gmock.h> <QCoreApplication> <QApplication> <QProcess> <QTest>
    <QSignalSpy> <QTemporaryDir>)

# A precompiled header costs about as much as compiling a few sources that use
# it, so only targets with at least this many sources get one.
set(TARVEX_PCH_MIN_SOURCES 8 CACHE STRING "Fewest .cpp files of a target that gets a precompiled header")

# Precompiles the header sets that fit what the target links (named in LINKS)
# for a target of SOURCES .cpp files.
function(tarvex_precompile target)
  cmake_parse_arguments(ARG "TEST" "SOURCES" "LINKS" ${ARGN})
  if(NOT TARVEX_PCH OR ARG_SOURCES LESS TARVEX_PCH_MIN_SOURCES)
    return()
  endif()
  set(headers)
  set(qt OFF)
  foreach(lib ${ARG_LINKS})
    if(lib MATCHES "^Qt5::|^tarvex_")
      set(qt ON)
    endif()
  endforeach()
  if(qt OR ARG_TEST)
    list(APPEND headers ${TARVEX_PCH_CORE})
  endif()
  if(ARG_TEST OR "Qt5::Widgets" IN_LIST ARG_LINKS)
    list(APPEND headers ${TARVEX_PCH_WIDGETS})
  endif()
  if("Eigen3::Eigen" IN_LIST ARG_LINKS)
    list(APPEND headers ${TARVEX_PCH_EIGEN})
  endif()
  if(ARG_TEST)
    list(APPEND headers ${TARVEX_PCH_TEST})
  endif()
  if(headers)
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()

# One static library per subsystem folder. Sources are every .cpp/.h of the
# folder (and of the sub-folders named in SUBDIRS), so a new class needs no
# edit here. DEPS are the other subsystems and packages the library really uses.
function(tarvex_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_DEPS;SUBDIRS;EXCLUDE" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
            ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(sub ${ARG_SUBDIRS})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} ${ARG_DEPS})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  tarvex_precompile(${name} SOURCES ${count} LINKS ${ARG_PUBLIC_DEPS} ${ARG_DEPS})
endfunction()

# One GoogleTest program per subsystem: every .cpp of the test folder, with the
# shared main that creates the offscreen Qt application and private HOME/XDG folders.
function(tarvex_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE tarvex_testmain ${ARG_LIBS})
  list(LENGTH sources count)
  tarvex_precompile(${name} TEST SOURCES ${count} LINKS ${ARG_LIBS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${name};${ARG_LABELS}"
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVEX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# Adds the subdirectory when it holds a CMakeLists.txt, so subsystems can arrive one by one.
function(tarvex_add_if_present dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Every library the target links, directly or through others (targets only).
function(tarvex_collect_links target out)
  set(seen ${${out}})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
  endif()
  if(NOT links)
    return()
  endif()
  foreach(lib ${links})
    if(lib MATCHES "^\\$<" OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    if(TARGET ${lib})
      tarvex_collect_links(${lib} seen)
    endif()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configuration when one of the targets reaches Qt Widgets or the
# widgets of the app folder through its links.
function(tarvex_assert_no_widgets)
  foreach(target ${ARGN})
    if(NOT TARGET ${target})
      continue()
    endif()
    set(links)
    tarvex_collect_links(${target} links)
    foreach(forbidden Qt5::Widgets tarvex_app_widgets)
      if(forbidden IN_LIST links)
        message(FATAL_ERROR "${target} links ${forbidden}; it may link only the Qt-Core base tarvex_app")
      endif()
    endforeach()
  endforeach()
endfunction()
