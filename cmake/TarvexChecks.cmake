# Checks made while configuring, so that a mistake in the layout or in the lists the test
# script reads stops the configuration with a message instead of showing up later as a
# header taken from the wrong folder or a list entry that silently steers nothing.
# The functions run inside a configuration and in script mode (cmake -P), which is how
# tests/checks tests them.

# Headers are included by their path below src, the one include root; a bare name still
# finds a header beside the including file first, so two headers of one name would make the
# same include line mean different files in different folders. Fails naming every such pair.
function(tarvex_check_header_names)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found ${dir}/*.h)
    list(APPEND files ${found})
  endforeach()
  set(problems "")
  set(names)
  foreach(file ${files})
    get_filename_component(name ${file} NAME)
    string(MAKE_C_IDENTIFIER "${name}" key)
    if(DEFINED tarvex_header_${key})
      string(APPEND problems "\n  ${name}: ${tarvex_header_${key}} and ${file}")
    else()
      set(tarvex_header_${key} ${file})
    endif()
  endforeach()
  if(problems)
    message(FATAL_ERROR "Two headers share a file name (an include beside either would "
                        "take that one; rename one):${problems}")
  endif()
endfunction()

# Widgets and adapters reach a spectrometer through the device session only: the SDK's registry
# is asked for by name in the acquisition, the measurement path, the devices themselves and the
# start-up code, nowhere else below the source root. Fails naming every other file that asks.
#   tarvex_check_device_access(<source root>)
function(tarvex_check_device_access root)
  file(GLOB_RECURSE files ${root}/*.cpp ${root}/*.h)
  set(problems "")
  foreach(file ${files})
    file(RELATIVE_PATH relative ${root} ${file})
    if(relative MATCHES "^(acquisition|measurement|devices|startup)/" OR relative STREQUAL "main.cpp")
      continue()
    endif()
    file(STRINGS ${file} lines REGEX "SpectrometerManager[ \t]*::[ \t]*getInstance")
    if(lines)
      string(APPEND problems "\n  ${relative}")
    endif()
  endforeach()
  if(problems)
    message(FATAL_ERROR "SpectrometerManager::getInstance outside the acquisition, the measurement "
                        "path, the devices and the start-up code (take the spectrometers the "
                        "device session hands out):${problems}")
  endif()
endfunction()

# The text of a source file as the compiler reads its code: comments, string and character
# literals blanked, so a name mentioned in a comment or a message is no use of it. The includes are
# read before this, from the file as it stands.
function(tarvex_code_text file out)
  file(READ ${file} text)
  # Brackets and semicolons would be taken apart by the list commands; they matter to no check.
  string(REPLACE ";" " " text "${text}")
  string(REPLACE "[" " " text "${text}")
  string(REPLACE "]" " " text "${text}")
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " text "${text}")
  string(REGEX REPLACE "//[^\n]*" " " text "${text}")
  string(REGEX REPLACE "\"([^\"\\\\\n]|\\\\.)*\"" "\"\"" text "${text}")
  string(REGEX REPLACE "'([^'\\\\\n]|\\\\.)*'" "''" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# No widget reaches the SDK's registry, its wrapper, the synchronised set of spectrometers, the
# serial spectrometer or the trigger board library itself, in any spelling: the widgets below
# <source root>/ui take the device session's spectrometers, models and accessories instead.
# Refused in a widget's file: an include of one of those headers (by any path), the name of one of
# those classes (so a call of getInstance on it, with or without spaces around "::", a
# using-declaration or a pointer to it), and any alias of one of them declared in a header below
# the source root (using, typedef or #define). Fails naming every such file and what it names.
#   tarvex_check_widget_device_reach(<source root>)
function(tarvex_check_widget_device_reach root)
  set(classes SpectrometerManager SerialSpectrometer TriggerDevice DataSyncManager ZelSDKWrapper)
  set(word "[A-Za-z_][A-Za-z0-9_]*")
  set(space "[ \t\r\n]*")
  # The aliases the headers declare of those classes.
  set(names ${classes})
  file(GLOB_RECURSE headers ${root}/*.h)
  foreach(header ${headers})
    tarvex_code_text(${header} text)
    foreach(class ${classes})
      if(NOT text MATCHES "${class}")
        continue()
      endif()
      set(forms
          "using${space}(${word})${space}=${space}(::)?${space}(class${space}|struct${space})?${class}([^A-Za-z0-9_]|$)"
          "typedef${space}(class${space}|struct${space})?${class}[ \t\r\n*&]*(${word})${space}[,)]?"
          "#${space}define[ \t]+(${word})[ \t]+(::)?${class}([^A-Za-z0-9_]|$)")
      foreach(form ${forms})
        string(REGEX MATCHALL "${form}" found "${text}")
        foreach(match ${found})
          if(match MATCHES "^using${space}(${word})")
            list(APPEND names ${CMAKE_MATCH_1})
          elseif(match MATCHES "^typedef${space}(class${space}|struct${space})?${class}[ \t\r\n*&]*(${word})")
            list(APPEND names ${CMAKE_MATCH_2})
          elseif(match MATCHES "^#${space}define[ \t]+(${word})")
            list(APPEND names ${CMAKE_MATCH_1})
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES names)
  string(JOIN "|" header_names ${classes})
  file(GLOB_RECURSE widgets ${root}/ui/*.cpp ${root}/ui/*.h)
  set(problems "")
  foreach(file ${widgets})
    file(RELATIVE_PATH relative ${root} ${file})
    set(named "")
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(line MATCHES "[\"</\\\\](${header_names})\\.h[\">]")
        list(APPEND named "${CMAKE_MATCH_1}.h")
      endif()
    endforeach()
    tarvex_code_text(${file} text)
    foreach(name ${names})
      if(text MATCHES "(^|[^A-Za-z0-9_])${name}([^A-Za-z0-9_]|$)")
        list(APPEND named ${name})
      endif()
    endforeach()
    if(named)
      list(REMOVE_DUPLICATES named)
      string(JOIN ", " named ${named})
      string(APPEND problems "\n  ${relative}: ${named}")
    endif()
  endforeach()
  if(problems)
    message(FATAL_ERROR "A widget reaches the device registry or a device itself (take the "
                        "spectrometers, the device models and the accessories the device session "
                        "hands out):${problems}")
  endif()
endfunction()

# The names of a list file's entries: the first word of each line that is neither empty nor a
# comment ("#").
function(tarvex_list_entries file out)
  file(STRINGS ${file} lines)
  set(entries)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX MATCH "^[^ \t]+" entry "${line}")
    list(APPEND entries "${entry}")
  endforeach()
  set(${out} ${entries} PARENT_SCOPE)
endfunction()

# Every entry of a list of test programs (tests/sanitize-targets.txt, tests/test-costs.txt)
# names one of PROGRAMS; a second word on a line, when there is one, matches WORD (a regular
# expression; WHAT says what it is).
#   tarvex_check_program_list(<file> WORD <regex> WHAT <text> PROGRAMS <program>...)
function(tarvex_check_program_list file)
  cmake_parse_arguments(ARG "" "WORD;WHAT" "PROGRAMS" ${ARGN})
  set(problems "")
  tarvex_list_entries(${file} entries)
  foreach(entry IN LISTS entries)
    if(NOT entry IN_LIST ARG_PROGRAMS)
      string(APPEND problems "\n  ${entry}")
    endif()
  endforeach()
  if(problems)
    message(FATAL_ERROR "${file} names test programs that do not exist:${problems}")
  endif()
  file(STRINGS ${file} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#" OR NOT line MATCHES "^[ \t]*[^ \t]+[ \t]+([^ \t]+)")
      continue()
    endif()
    if(NOT CMAKE_MATCH_1 MATCHES "^(${ARG_WORD})$")
      message(FATAL_ERROR "${file}: \"${line}\": the second word is ${ARG_WHAT}")
    endif()
  endforeach()
endfunction()

# Every entry of tests/long-tests.txt (Suite.Test) names a test one of the test sources defines
# (TEST, TEST_F or TEST_P; a parameterised test's instances carry a prefix and a suffix, so the
# name is matched as the test's own part).
function(tarvex_check_test_list file)
  set(sources)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  set(defined)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*TEST(_F|_P)?[ \t]*\\(")
    foreach(line IN LISTS lines)
      if(line MATCHES "TEST(_F|_P)?[ \t]*\\([ \t]*([A-Za-z0-9_]+)[ \t]*,[ \t]*([A-Za-z0-9_]+)")
        list(APPEND defined "${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
      endif()
    endforeach()
  endforeach()
  set(problems "")
  tarvex_list_entries(${file} entries)
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^[A-Za-z0-9_]+/([A-Za-z0-9_]+\\.[A-Za-z0-9_]+)/[0-9]+$" "\\1" plain "${entry}")
    if(NOT plain IN_LIST defined)
      string(APPEND problems "\n  ${entry}")
    endif()
  endforeach()
  if(problems)
    message(FATAL_ERROR "${file} names tests that no test source defines:${problems}")
  endif()
endfunction()

# ThreadSanitizer suppressions: each line is "kind:pattern" with one of the kinds the sanitizer
# knows and a pattern of name characters and "*" (a misspelt kind or a stray character makes the
# sanitizer refuse the whole file at the first test).
function(tarvex_check_tsan_suppressions file)
  file(STRINGS ${file} lines)
  set(problems "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^(race|race_top|thread|mutex|signal|deadlock|called_from_lib):[A-Za-z0-9_:.*/<>~+-]+$")
      string(APPEND problems "\n  ${line}")
    endif()
  endforeach()
  if(problems)
    message(FATAL_ERROR "${file} holds lines that are not \"kind:pattern\" suppressions:${problems}")
  endif()
endfunction()
