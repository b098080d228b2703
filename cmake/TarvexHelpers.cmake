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
endfunction()

# One GoogleTest program per subsystem: every .cpp of the test folder, with the
# shared main that creates the offscreen Qt application and private HOME/XDG folders.
function(tarvex_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE tarvex_testmain ${ARG_LIBS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${name};${ARG_LABELS}"
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVEX_SOURCE_DIR=${PROJECT_SOURCE_DIR};TARVEX_SHARED_DIR=${PROJECT_SOURCE_DIR}/../shared")
endfunction()

# Adds the subdirectory when it holds a CMakeLists.txt, so subsystems can arrive one by one.
function(tarvex_add_if_present dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()
