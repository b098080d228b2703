# cmake -DTARVEX_CHECKS=<cmake/TarvexChecks.cmake> -P ConfigureChecksTest.cmake
# Runs each check of the configuration in a cmake process of its own (a failing check ends
# its process with FATAL_ERROR) and compares the outcome and the message with the case's.
cmake_minimum_required(VERSION 3.20)
if(NOT TARVEX_CHECKS)
  message(FATAL_ERROR "-DTARVEX_CHECKS=<path of TarvexChecks.cmake> is needed")
endif()
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(temp_root "$ENV{TMPDIR}")
else()
  set(temp_root "/tmp")
endif()
string(RANDOM LENGTH 12 tag)
set(work "${temp_root}/tarvex-checks-${tag}")
file(MAKE_DIRECTORY "${work}")

set(failures 0)
set(case_index 0)
# check(NAME PASS|FAIL "expected words of the message" BODY): BODY runs after TarvexChecks.cmake.
function(check name outcome expected body)
  math(EXPR index "${case_index} + 1")
  set(case_index ${index} PARENT_SCOPE)
  set(script "${work}/case${index}.cmake")
  file(WRITE "${script}" "cmake_minimum_required(VERSION 3.20)\ninclude(\"${TARVEX_CHECKS}\")\n${body}\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -P "${script}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(ok TRUE)
  if(outcome STREQUAL "PASS" AND NOT status EQUAL 0)
    set(ok FALSE)
  elseif(outcome STREQUAL "FAIL")
    if(status EQUAL 0)
      set(ok FALSE)
    else()
      foreach(word ${expected})
        string(FIND "${err}" "${word}" at)
        if(at EQUAL -1)
          set(ok FALSE)
        endif()
      endforeach()
    endif()
  endif()
  if(ok)
    message(STATUS "ok: ${name}")
  else()
    message("FAILED: ${name} (expected ${outcome} ${expected}, exit ${status}):\n${err}")
    math(EXPR f "${failures} + 1")
    set(failures ${f} PARENT_SCOPE)
  endif()
endfunction()

# Lists of test programs.
set(costs "WORD \"[0-9]+(\\\\.[0-9]+)?\" WHAT \"the seconds of one share\"")
set(sanitizers "WORD \"address|thread\" WHAT \"the one sanitizer, address or thread\"")
file(WRITE "${work}/costs-good.txt" "# comment\ntest_alpha 12\n\ntest_beta 3.5\n")
file(WRITE "${work}/costs-stale.txt" "test_alpha 12\ntest_gone 4\n")
file(WRITE "${work}/costs-bad-seconds.txt" "test_alpha twelve\n")
file(WRITE "${work}/sanitize-targets-good.txt" "test_alpha\ntest_beta address\n")
file(WRITE "${work}/sanitize-targets-stale.txt" "test_alpha\ntest_renamed thread\n")
file(WRITE "${work}/sanitize-targets-bad-kind.txt" "test_beta memory\n")
check("program list of existing programs" PASS ""
      "tarvex_check_program_list(\"${work}/costs-good.txt\" ${costs} PROGRAMS test_alpha test_beta)")
check("program list with a stale program" FAIL "test_gone;costs-stale.txt"
      "tarvex_check_program_list(\"${work}/costs-stale.txt\" ${costs} PROGRAMS test_alpha test_beta)")
check("cost list with a cost that is no number" FAIL "twelve"
      "tarvex_check_program_list(\"${work}/costs-bad-seconds.txt\" ${costs} PROGRAMS test_alpha)")
check("sanitizer list of existing programs" PASS ""
      "tarvex_check_program_list(\"${work}/sanitize-targets-good.txt\" ${sanitizers} PROGRAMS test_alpha test_beta)")
check("sanitizer list with a stale program" FAIL "test_renamed"
      "tarvex_check_program_list(\"${work}/sanitize-targets-stale.txt\" ${sanitizers} PROGRAMS test_alpha test_beta)")
check("sanitizer list with an unknown sanitizer" FAIL "memory;address or thread"
      "tarvex_check_program_list(\"${work}/sanitize-targets-bad-kind.txt\" ${sanitizers} PROGRAMS test_beta)")

# The list of long tests against the tests the sources define.
file(MAKE_DIRECTORY "${work}/tests/sub")
file(WRITE "${work}/tests/sub/SomeTest.cpp"
     "TEST(PlainSuite, PlainTest)\n{\n}\nTEST_F(FixtureSuite, FixtureTest)\n{\n}\n  TEST_P(ParamSuite, ParamTest)\n{\n}\n")
file(WRITE "${work}/long-good.txt" "FixtureSuite.FixtureTest 52\nPlainSuite.PlainTest 11\nInst/ParamSuite.ParamTest/0 10\n")
file(WRITE "${work}/long-stale.txt" "FixtureSuite.FixtureTest 52\nFixtureSuite.RenamedTest 19\n")
check("long tests that exist" PASS ""
      "tarvex_check_test_list(\"${work}/long-good.txt\" \"${work}/tests\")")
check("long tests with a stale test" FAIL "FixtureSuite.RenamedTest"
      "tarvex_check_test_list(\"${work}/long-stale.txt\" \"${work}/tests\")")

# ThreadSanitizer suppressions.
file(WRITE "${work}/tsan-good.supp" "# comment\n\nrace:QFunctorSlotObject\nrace_top:QtConcurrent::IterateKernel\ncalled_from_lib:libfoo.so\n")
file(WRITE "${work}/tsan-bad-kind.supp" "race:QFunctorSlotObject\nrcae:QtMetaTypePrivate::QMetaTypeFunctionHelper\n")
file(WRITE "${work}/tsan-no-pattern.supp" "race_top:\n")
check("well-formed suppressions" PASS ""
      "tarvex_check_tsan_suppressions(\"${work}/tsan-good.supp\")")
check("suppression of an unknown kind" FAIL "rcae:QtMetaTypePrivate"
      "tarvex_check_tsan_suppressions(\"${work}/tsan-bad-kind.supp\")")
check("suppression without a pattern" FAIL "race_top:"
      "tarvex_check_tsan_suppressions(\"${work}/tsan-no-pattern.supp\")")

# Two headers of one name in different folders.
file(WRITE "${work}/src/one/SpectrumWriter.h" "#pragma once\n")
file(WRITE "${work}/src/two/SpectrumWriter.h" "#pragma once\n")
file(WRITE "${work}/src/two/Other.h" "#pragma once\n")
file(WRITE "${work}/src2/Distinct.h" "#pragma once\n")
file(WRITE "${work}/tests2/Other.h" "#pragma once\n")
check("headers of distinct names" PASS ""
      "tarvex_check_header_names(\"${work}/src/one\" \"${work}/src2\")")
check("two headers of one name" FAIL "SpectrumWriter.h;${work}/src/one/SpectrumWriter.h;${work}/src/two/SpectrumWriter.h"
      "tarvex_check_header_names(\"${work}/src\")")
check("a header of a test folder named as one of the sources" FAIL "Other.h"
      "tarvex_check_header_names(\"${work}/src/two\" \"${work}/tests2\")")

# The registry asked for by name outside the folders that may.
set(registry "SpectrometerManager::getInstance()->getDeviceKeys();")
file(WRITE "${work}/access/acquisition/Thread.cpp" "void f() { ${registry} }\n")
file(WRITE "${work}/access/measurement/Session.cpp" "void f() { ${registry} }\n")
file(WRITE "${work}/access/devices/spectrometer/Manager.h" "inline void f() { ${registry} }\n")
file(WRITE "${work}/access/startup/Start.cpp" "void f() { ${registry} }\n")
file(WRITE "${work}/access/main.cpp" "int main() { ${registry} }\n")
file(WRITE "${work}/access/ui/panel/Panel.cpp" "void f() { session.spectrometers().keys(); }\n")
check("the registry only where it may be asked for" PASS ""
      "tarvex_check_device_access(\"${work}/access\")")
file(WRITE "${work}/access/ui/panel/Lamp.cpp" "void f() {\n  ${registry}\n}\n")
file(WRITE "${work}/access/accessories/Pins.h" "inline void f() { ${registry} }\n")
file(WRITE "${work}/access/ui/measurement/View.cpp" "void f() { ${registry} }\n")
check("the registry asked for by a widget, an accessory and a view" FAIL "ui/panel/Lamp.cpp;accessories/Pins.h;ui/measurement/View.cpp"
      "tarvex_check_device_access(\"${work}/access\")")
file(WRITE "${work}/access/imaging/Scan.cpp" "void f() { SpectrometerManager :: getInstance()->getDeviceKeys(); }\n")
check("the registry asked for with spaces around the scope" FAIL "imaging/Scan.cpp"
      "tarvex_check_device_access(\"${work}/access\")")

# A widget reaching the registry or a device itself, one spelling a case: each case is a source
# tree of its own whose one widget file holds the code, so no refusal hides behind another's.
# A header outside the widgets may declare an alias the widget then uses.
set(reach_index 0)
function(reach_case outcome name code)
  math(EXPR index "${reach_index} + 1")
  set(reach_index ${index} PARENT_SCOPE)
  set(tree "${work}/reach${index}")
  file(WRITE "${tree}/ui/panel/Widget.cpp" "${code}\n")
  file(WRITE "${tree}/measurement/Session.h" "#pragma once\nclass SessionSpectrometers;\n${ARGN}\n")
  if(outcome STREQUAL "FAIL")
    set(expected "ui/panel/Widget.cpp")
  else()
    set(expected "")
  endif()
  check("widget reach: ${name}" ${outcome} "${expected}" "tarvex_check_widget_device_reach(\"${tree}\")")
  set(failures ${failures} PARENT_SCOPE)
  set(case_index ${case_index} PARENT_SCOPE)
endfunction()

# Spellings that must be refused.
reach_case(FAIL "the registry's getInstance" [=[void f() { SpectrometerManager::getInstance()->getDeviceKeys(); }]=])
reach_case(FAIL "spaces around the scope" [=[void f() { SpectrometerManager :: getInstance()->getDeviceKeys(); }]=])
reach_case(FAIL "the scope across lines" [=[void f() { SpectrometerManager
    ::getInstance()->getDeviceKeys(); }]=])
reach_case(FAIL "the global scope" [=[void f() { ::SpectrometerManager::getInstance(); }]=])
reach_case(FAIL "a using-declaration alias" [=[using Registry = SpectrometerManager;
void f() { Registry::getInstance(); }]=])
reach_case(FAIL "a typedef alias" [=[typedef SpectrometerManager Registry;
void f() { Registry::getInstance(); }]=])
reach_case(FAIL "a registry reference handed in" [=[void f(SpectrometerManager &devices) { devices.getDeviceKeys(); }]=])
reach_case(FAIL "the serial spectrometer's getInstance" [=[void f() { SerialSpectrometer::getInstance()->close(); }]=])
reach_case(FAIL "the trigger board's getInstance" [=[void f() { TriggerDevice::getInstance()->enumerateDevices(); }]=])
reach_case(FAIL "a pointer to the trigger board" [=[void f() { TriggerDevice *board = nullptr; (void)board; }]=])
reach_case(FAIL "the registry's header" [=[#include "devices/spectrometer/SpectrometerManager.h"]=])
reach_case(FAIL "the registry's header by a relative path" [=[#include "../../devices/spectrometer/SpectrometerManager.h"]=])
reach_case(FAIL "the registry's header in angle brackets" [=[#  include <devices/spectrometer/SpectrometerManager.h>]=])
reach_case(FAIL "the serial spectrometer's header" [=[#include "devices/spectrometer/SerialSpectrometer.h"]=])
reach_case(FAIL "the trigger board's header" [=[#include "accessories/trigger/TriggerDevice.h"]=])
reach_case(FAIL "the SDK wrapper's header" [=[#include "platform/zelsdk/ZelSDKWrapper.h"]=])
reach_case(FAIL "the SDK wrapper's codes" [=[bool timedOut(int code) { return code == ZelSDKWrapper::ErrTimeout; }]=])
reach_case(FAIL "the synchronised set handed in" [=[void f(const std::shared_ptr<DataSyncManager> &set) { set->getDeviceKeys(); }]=])
reach_case(FAIL "an alias a header declares with using" [=[void f() { Registry::getInstance(); }]=]
           [=[using Registry = ::SpectrometerManager;]=])
reach_case(FAIL "an alias a header declares with typedef" [=[void f() { Boards::getInstance(); }]=]
           [=[typedef class TriggerDevice Boards;]=])
reach_case(FAIL "an alias a header declares with a macro" [=[void f() { SERIAL::getInstance(); }]=]
           [=[#define SERIAL SerialSpectrometer]=])

# Lawful code that must pass.
reach_case(PASS "the session's spectrometers" [=[void f(SessionSpectrometers &s) { s.keys(); s.models(); }]=])
reach_case(PASS "names that only begin like a device's" [=[#include "ui/devices/SerialSpectrometerProbeDialog.h"
class SerialSpectrometerProbeDialog;
bool isSerialSpectrometerEntry(const char *);
int TriggerDeviceCount = 0;
int spectrometerManagerRows = 0;]=])
reach_case(PASS "the names in comments and texts" [=[// SpectrometerManager::getInstance() is not called here.
/* Nor is TriggerDevice::getInstance()
   or SerialSpectrometer. */
const char *text = "SpectrometerManager::getInstance";
const char quote = '"';]=])
reach_case(PASS "another singleton" [=[void f() { ConfigManager::getInstance()->getLaser(); }]=])
reach_case(PASS "the models' own headers" [=[#include "measurement/SpectrometerModels.h"
#include "accessories/trigger/TriggerBoards.h"
#include "accessories/SpectrometerPins.h"]=])
reach_case(PASS "an alias of another class in a header" [=[void f() { Store::getInstance(); }]=]
           [=[using Store = ConfigManager;]=])

file(REMOVE_RECURSE "${work}")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} configuration check case(s) failed")
endif()
