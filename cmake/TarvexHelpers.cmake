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
