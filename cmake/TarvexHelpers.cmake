# Precompiled headers (Qt, Eigen and GoogleTest) per library and test program.
# They pay in a build of one object per file (a developer's build), where every source
# parses the same Qt and GoogleTest headers again. In a unity build a batch parses them
# once already, and a target gets one only when it has TARVEX_PCH_MIN_SOURCES batches or
# more (see tarvex_precompile), so the test script's builds do without. With ccache,
# GCC's precompiled headers are cached like any object and shared between checkouts
# (CCACHE_BASEDIR makes the header's own compile and every use of it hit in another
# folder), so they stay on there too; clang's would need -fno-pch-timestamp to be
# cached, so with ccache the clang builds do without them. -DTARVEX_PCH=ON/OFF decides.
if(NOT CCACHE_PROGRAM OR "$ENV{CCACHE_DISABLE}" OR CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(tarvex_pch_default ON)
else()
  set(tarvex_pch_default OFF)
endif()
option(TARVEX_PCH "Precompiled Qt, Eigen and GoogleTest headers per target" ${tarvex_pch_default})
if(TARVEX_PCH AND CCACHE_PROGRAM AND NOT "$ENV{CCACHE_DISABLE}")
  # ccache caches compilations that use a precompiled header only with these. A build configured
  # with the cache off (a cold CI run) does without the wrapper: it starts a cmake per compile.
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

# Sets out to ON when linking the libraries named hands their users Qt's include
# folders: a Qt5:: target, or a project library that passes one on (not a plain C++
# one such as tarvex_replacement_file, whose users cannot include <QObject>). A
# project library not defined yet counts as Qt, as most of them are.
function(tarvex_links_qt out)
  set(found OFF)
  foreach(lib ${ARGN})
    if(lib MATCHES "^Qt5::")
      set(found ON)
    elseif(lib MATCHES "^tarvex_")
      if(NOT TARGET ${lib})
        set(found ON)
      else()
        get_target_property(passed ${lib} INTERFACE_LINK_LIBRARIES)
        if(passed)
          tarvex_links_qt(found_below ${passed})
          if(found_below)
            set(found ON)
          endif()
        endif()
      endif()
    endif()
    if(found)
      break()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Precompiles the header sets that fit what the target links (named in LINKS)
# for a target of SOURCES .cpp files.
function(tarvex_precompile target)
  cmake_parse_arguments(ARG "TEST" "SOURCES" "LINKS" ${ARGN})
  # In a unity build the headers are parsed once per batch already: what counts is
  # the number of batches.
  if(TARVEX_UNITY)
    set(batch ${TARVEX_UNITY_BATCH})
    if(ARG_TEST)
      set(batch ${TARVEX_UNITY_TEST_BATCH})
    endif()
    math(EXPR ARG_SOURCES "(${ARG_SOURCES} + ${batch} - 1) / ${batch}")
  endif()
  if(NOT TARVEX_PCH OR ARG_SOURCES LESS TARVEX_PCH_MIN_SOURCES)
    return()
  endif()
  set(headers)
  tarvex_links_qt(qt ${ARG_LINKS})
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
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} ${ARG_DEPS})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  tarvex_precompile(${name} SOURCES ${count} LINKS ${ARG_PUBLIC_DEPS} ${ARG_DEPS})
endfunction()

# Processes each test program of a sanitizer build is split into (see tarvex_test).
set(TARVEX_TEST_SHARDS 4 CACHE STRING "Processes per test program when its tests run in shares")
# Starting a test process (Qt's libraries, the offscreen application, private folders)
# costs more processor time than most tests take: the test script runs each program's
# tests in TARVEX_TEST_SHARDS processes. Off, every test is a CTest test of its own
# (ctest -R picks single tests).
option(TARVEX_TEST_IN_SHARES "Run each test program's tests in a few processes" OFF)

# One GoogleTest program per subsystem: every .cpp of the test folder, with the
# shared main that creates the offscreen Qt application and private HOME/XDG folders.
# A test folder without a program of its own joins one with tarvex_test_join.
function(tarvex_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;SHARES" "LIBS;LABELS;JOIN" ${ARGN})
  if(ARG_JOIN)
    message(FATAL_ERROR "tarvex_test(${name} ... JOIN ${ARG_JOIN}): a joining folder names the program "
                        "itself, in its own CMakeLists.txt: tarvex_test_join(${name})")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE tarvex_testmain ${ARG_LIBS})
  # The precompiled headers wait for the sources of the folders that join the program
  # (tarvex_test_finish).
  list(LENGTH sources count)
  set_property(TARGET ${name} PROPERTY TARVEX_TEST_LINKS ${ARG_LIBS})
  set_property(TARGET ${name} PROPERTY TARVEX_TEST_SOURCES ${count})
  set_property(GLOBAL APPEND PROPERTY TARVEX_TEST_PROGRAMS ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen;TARVEX_SOURCE_DIR=${PROJECT_SOURCE_DIR};TARVEX_SYSTEM_SERIAL_PORTS=0")
  if(TARVEX_SANITIZE STREQUAL "address" OR TARVEX_SANITIZE STREQUAL "thread" OR TARVEX_TEST_IN_SHARES)
    # A test process costs a tenth of a processor second to start, a sanitized one about
    # half a second, more than most tests take to run: each program's tests run in a few
    # processes (every test still runs; tests/gtest-shard.sh prints gtest's count).
    # SHARES: a program whose tests wait long on serial lines and timers is cut finer, so
    # that no share of it holds up the end of a parallel run.
    set(shares ${TARVEX_TEST_SHARDS})
    if(ARG_SHARES)
      set(shares ${ARG_SHARES})
    endif()
    math(EXPR last "${shares} - 1")
    foreach(share RANGE ${last})
      add_test(NAME ${name}.share${share}
               COMMAND ${PROJECT_SOURCE_DIR}/tests/gtest-shard.sh $<TARGET_FILE:${name}> ${shares} ${share})
      set_tests_properties(${name}.share${share} PROPERTIES TIMEOUT 2400 LABELS "${name};${ARG_LABELS}"
                           ENVIRONMENT "${environment}")
      if(DEFINED TARVEX_TEST_COST_${name})
        set_tests_properties(${name}.share${share} PROPERTIES COST ${TARVEX_TEST_COST_${name}})
      endif()
    endforeach()
    return()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${name};${ARG_LABELS}"
               ENVIRONMENT "${environment}")
endfunction()

# The test folder of the caller compiles into the named program (made by tarvex_test in
# another folder) instead of a program of its own: a subsystem's widget tests in
# tests/ui/<subsystem> share its fixtures and cost no link of their own. Their sources
# include the program's folder's fixtures by name.
function(tarvex_test_join program)
  if(NOT TARGET ${program})
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR} joins ${program}, which no tarvex_test makes")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  target_sources(${program} PRIVATE ${sources})
  list(LENGTH sources count)
  get_target_property(before ${program} TARVEX_TEST_SOURCES)
  math(EXPR count "${before} + ${count}")
  set_property(TARGET ${program} PROPERTY TARVEX_TEST_SOURCES ${count})
  get_target_property(program_dir ${program} SOURCE_DIR)
  target_include_directories(${program} PRIVATE ${program_dir})
endfunction()

# After every test folder: each program's precompiled headers by its final number of
# sources, and the scripted prompter for each program that reaches the prompter.
function(tarvex_test_finish)
  get_property(programs GLOBAL PROPERTY TARVEX_TEST_PROGRAMS)
  foreach(name ${programs})
    get_target_property(count ${name} TARVEX_TEST_SOURCES)
    get_target_property(links ${name} TARVEX_TEST_LINKS)
    if(NOT links)
      set(links)
    endif()
    tarvex_precompile(${name} TEST SOURCES ${count} LINKS ${links})
    set(reached)
    tarvex_collect_links(${name} reached)
    if("tarvex_ui_widgets" IN_LIST reached)
      target_link_libraries(${name} PRIVATE tarvex_test_prompter)
    endif()
  endforeach()
endfunction()

# The numeric tests of a program once more with OpenBLAS held to its baseline
# x86-64 kernels (OPENBLAS_CORETYPE=Prescott: SSE3, no AVX), so the products that
# pick the processor's own kernels at run time are checked on the oldest kernels
# a user's machine may get too. FILTER is a GoogleTest filter of the numeric tests.
function(tarvex_test_baseline_kernels name)
  cmake_parse_arguments(ARG "" "FILTER;TIMEOUT" "" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set(filter)
  if(ARG_FILTER)
    set(filter --gtest_filter=${ARG_FILTER})
  endif()
  add_test(NAME ${name}.baseline_kernels COMMAND ${name} ${filter})
  set_tests_properties(${name}.baseline_kernels PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                       LABELS "${name};baseline_kernels"
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVEX_SOURCE_DIR=${PROJECT_SOURCE_DIR};TARVEX_SYSTEM_SERIAL_PORTS=0;OPENBLAS_CORETYPE=Prescott")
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

# Fails the configuration when one of the targets reaches Qt Widgets or a library
# of src/ui through its links, or when one of its own sources is a widget (includes
# a Qt Widgets header by its module path, which the include folders of Qt Core and
# Qt Gui would let through, or derives from a widget class).
function(tarvex_assert_no_widgets)
  set(widget_lines "^[ \t]*#[ \t]*include[ \t]*[<\"]QtWidgets[/>]|:[ \t]*public[ \t]+Q(Widget|Dialog|MainWindow|Frame|AbstractButton|AbstractScrollArea)[ \t]*($|[{,])")
  foreach(target ${ARGN})
    if(NOT TARGET ${target})
      continue()
    endif()
    set(links)
    tarvex_collect_links(${target} links)
    foreach(lib ${links})
      if(lib STREQUAL "Qt5::Widgets" OR lib MATCHES "^tarvex_ui_")
        message(FATAL_ERROR "${target} links ${lib}; a model library may link only Qt Core, Qt Gui and other model libraries")
      endif()
    endforeach()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(src ${sources})
      if(src MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(path ${src} ABSOLUTE BASE_DIR ${source_dir})
      if(NOT path MATCHES "\\.(h|hpp|cpp|cc)$" OR NOT EXISTS ${path})
        continue()
      endif()
      file(STRINGS ${path} hits REGEX "${widget_lines}")
      if(hits)
        list(GET hits 0 hit)
        string(STRIP "${hit}" hit)
        message(FATAL_ERROR "${target} compiles a widget: ${path}: ${hit}; widgets belong in src/ui")
      endif()
    endforeach()
  endforeach()
endfunction()

# Every build-system target of the folder and of the folders below it.
function(tarvex_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    tarvex_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Unity build of one target (see TARVEX_UNITY). CMake's own UNITY_BUILD includes the
# sources by absolute path, which puts the checkout's folder into every __FILE__ and
# keeps ccache from sharing the objects between checkouts; these batch files include
# them by a path relative to the batch file, which is the same in every clone whose
# build folder sits at the same place inside it.
function(tarvex_unity target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batchable)
  foreach(src ${sources})
    if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${source_dir})
    if(NOT path MATCHES "^${PROJECT_SOURCE_DIR}/")
      continue()
    endif()
    get_source_file_property(skip ${path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(generated ${path} TARGET_DIRECTORY ${target} GENERATED)
    # A file with definitions or options of its own is compiled on its own.
    get_source_file_property(own_defs ${path} TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    get_source_file_property(own_opts ${path} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    if(skip OR generated OR own_defs OR own_opts)
      continue()
    endif()
    list(APPEND batchable ${path})
  endforeach()
  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()
  set(unity_dir ${binary_dir}/${target}_unity)
  set(batch_size ${TARVEX_UNITY_BATCH})
  if(source_dir MATCHES "^${PROJECT_SOURCE_DIR}/tests(/|$)")
    set(batch_size ${TARVEX_UNITY_TEST_BATCH})
  endif()
  # AUTOMOC compiles the target's moc files in one object of their own, which parses the Qt
  # headers once more (a tenth of a processor minute per target, over a hundred targets in
  # each build): the last batch includes that file instead, and it is not compiled apart.
  # Its moc files include their headers by a path relative to themselves, so it reads the
  # same wherever it is included from; AUTOMOC writes it before any source of the target compiles.
  set(mocs)
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc AND CMAKE_GENERATOR MATCHES "Ninja|Makefiles")
    set(mocs ${binary_dir}/${target}_autogen/mocs_compilation.cpp)
    file(RELATIVE_PATH rel ${unity_dir} ${mocs})
    set(mocs_line "#include \"${rel}\"\n")
  endif()
  set(index 0)
  set(in_batch 0)
  set(content "")
  set(batch_files)
  foreach(path ${batchable})
    file(RELATIVE_PATH rel ${unity_dir} ${path})
    string(APPEND content "#include \"${rel}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL batch_size)
      file(CONFIGURE OUTPUT ${unity_dir}/unity_${index}.cpp CONTENT "${content}")
      set(last_content "${content}")
      list(APPEND batch_files ${unity_dir}/unity_${index}.cpp)
      math(EXPR index "${index} + 1")
      set(in_batch 0)
      set(content "")
    endif()
  endforeach()
  if(in_batch GREATER 0)
    file(CONFIGURE OUTPUT ${unity_dir}/unity_${index}.cpp CONTENT "${content}${mocs_line}")
    list(APPEND batch_files ${unity_dir}/unity_${index}.cpp)
  elseif(mocs)
    # The last batch is full: the moc files join it all the same.
    math(EXPR index "${index} - 1")
    file(CONFIGURE OUTPUT ${unity_dir}/unity_${index}.cpp CONTENT "${last_content}${mocs_line}")
  endif()
  if(mocs)
    set_source_files_properties(${mocs} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  endif()
  # The sources stay in the target (AUTOMOC still reads them) but are compiled only
  # through their batch.
  set_source_files_properties(${batchable} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  set_source_files_properties(${batch_files} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOMOC ON)
  target_sources(${target} PRIVATE ${batch_files})
endfunction()

function(tarvex_unity_all)
  tarvex_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    tarvex_unity(${target})
  endforeach()
endfunction()
