/*
 * Builds the table of laser operations that a test can run through ILaserInterface. A row ties the
 * request bytes and lengths to a simulated reply and to a callable that performs the operation.
 * The callable makes a fresh Outputs, lets out() swap one of its pointers for null when asked, and
 * returns the operation's result code, so the output values themselves are dropped. float64Bytes
 * and filled build the reply payloads, and floatGetter builds the rows whose request is the bare
 * command byte and whose reply is one double.
 */
#include "LaserOperationTable.h"

#include <cstring>

// Copies the double in the host's byte order. The setPower row spells 320.0 as 00 00 00 00 00 00
// 74 40, lowest byte first, so the two agree on a little-endian host.
std::vector<std::uint8_t> float64Bytes(double v)
{
    std::vector<std::uint8_t> b(8);
    std::memcpy(b.data(), &v, 8);
    return b;
}

// The parentheses pick the count-and-value constructor; braces would pick the initializer-list one
// instead.
std::vector<std::uint8_t> filled(std::size_t n, std::uint8_t value) { return std::vector<std::uint8_t>(n, value); }

namespace {

// Storage for the outputs of one call. The arrays must hold the longest result written to them: 8
// coefficients, or a table of 25 values.
struct Outputs
{
    std::uint8_t byte = 0;
    double value = 0;
    double c[8] = {};
    double table[25] = {};
    char text[100] = {};
    std::int32_t range[2] = {};
    std::uint32_t used[3] = {};
    FACTORY_INFORMATION info{};
};

// Passes the pointer through, or gives a null of the same type, so one lambda serves both the
// normal and the null-output call.
template <typename T>
T *out(T *p, bool nullOutput) { return nullOutput ? nullptr : p; }

// The member pointer is captured by value, so the row stays usable after this function returns.
// Both request lengths are fixed at 1, which is why getTECTargetTemperature, with 2 bytes in the
// older form, has its own row.
LaserOperationCase floatGetter(const std::string &name, std::uint8_t command,
                               int (ILaserInterface::*op)(int, double *))
{
    // Two hex digits and the terminator need three of the four characters: 0xA7 becomes "A7".
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", command);
    return {name, command, hex, 1, 1, {{true, float64Bytes(21.5)}}, true, true,
            [op](ILaserInterface &l, int i, bool n) {
                Outputs o;
                return (l.*op)(i, out(&o.value, n));
            }};
}

} // namespace

// Payload sizes follow from the rows: "A8 40" announces 64 bytes, eight doubles, so the older
// request is 2 + 64 = 66 bytes and the current one 67. Likewise "B7 64" announces 100 bytes for 25
// values, giving 102 in both forms.
std::vector<LaserOperationCase> laserOperationCases()
{
    const double table[25] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    // Static, because the setFactoryInfo lambda uses it without a capture and runs after this
    // function has returned. It is an input there, yet that row sets hasOutput so that its null
    // case is run too.
    static FACTORY_INFORMATION record{};
    const SimReply anyReply = {{true, {0x01}}};
    std::vector<LaserOperationCase> cases = {
        {"setEnable on", 0xA1, "A1", 1, 1, anyReply, false, true,
         [](ILaserInterface &l, int i, bool) { return l.setEnable(i, true); }},
        {"setEnable off", 0xA2, "A2", 1, 1, anyReply, false, true,
         [](ILaserInterface &l, int i, bool) { return l.setEnable(i, false); }},
        {"getStatus", 0xA3, "A3", 1, 1, {{true, {0x07}}}, true, true,
         [](ILaserInterface &l, int i, bool n) {
             Outputs o;
             return l.getStatus(i, out(&o.byte, n));
         }},
        {"setVoltage", 0xA6, "A6 08", 11, 10, anyReply, false, true,
         [](ILaserInterface &l, int i, bool) { return l.setVoltage(i, 1.25); }},
        floatGetter("getVoltage", 0xA7, &ILaserInterface::getVoltage),
        {"setPower", 0xA4, "A4 08 00 00 00 00 00 00 74 40", 11, 10, anyReply, false, true,
         [](ILaserInterface &l, int i, bool) { return l.setPower(i, 320.0); }},
        floatGetter("getPower", 0xA5, &ILaserInterface::getPower),
        {"setVoltageCoef", 0xA8, "A8 40", 67, 66, anyReply, false, true,
         [](ILaserInterface &l, int i, bool) { return l.setVoltageCoef(i, 1, 2, 3, 4, 5, 6, 7, 8); }},
        {"getVoltageCoef", 0xA9, "A9", 1, 1, {{true, filled(64, 0)}}, true, true,
         [](ILaserInterface &l, int i, bool n) {
             // Only the last of the eight pointers becomes null here, while getPowerCoef nulls the
             // first, so the two rows cover both ends of the argument list.
             Outputs o;
             return l.getVoltageCoef(i, &o.c[0], &o.c[1], &o.c[2], &o.c[3], &o.c[4], &o.c[5], &o.c[6],
                                     out(&o.c[7], n));
         }},
        {"setPowerCoef", 0xAA, "AA 40", 67, 66, anyReply, false, true,
         [](ILaserInterface &l, int i, bool) { return l.setPowerCoef(i, 1, 2, 3, 4, 5, 6, 7, 8); }},
        {"getPowerCoef", 0xAB, "AB", 1, 1, {{true, filled(64, 0)}}, true, true,
         [](ILaserInterface &l, int i, bool n) {
             Outputs o;
             return l.getPowerCoef(i, out(&o.c[0], n), &o.c[1], &o.c[2], &o.c[3], &o.c[4], &o.c[5], &o.c[6],
                                   &o.c[7]);
         }},
        {"getTECMode", 0xC3, "C3", 1, 1, {{true, {0x02, 0x00}}}, true, true,
         [](ILaserInterface &l, int i, bool n) {
             Outputs o;
             return l.getTECMode(i, out(&o.byte, n));
         }},
        {"setTECMode", 0xC2, "C2 01 02 00", 4, 4, anyReply, false, false,
         [](ILaserInterface &l, int i, bool) { return l.setTECMode(i, 2); }},
        floatGetter("getTECTemperature", 0xAC, &ILaserInterface::getTECTemperature),
        {"getTECTargetTemperature", 0xC4, "C4", 1, 2, {{true, float64Bytes(20.0)}}, true, true,
         [](ILaserInterface &l, int i, bool n) {
             Outputs o;
             return l.getTECTargetTemperature(i, out(&o.value, n));
         }},
        {"setTECTargetTemperature", 0xC1, "C1 02", 11, 11, anyReply, false, true,
         [](ILaserInterface &l, int i, bool) { return l.setTECTargetTemperature(i, 25.0); }},
        floatGetter("getBottomTemperature", 0xAD, &ILaserInterface::getBottomTemperature),
        {"getSwitchPosition", 0xAE, "AE", 1, 1, {{true, {0x03}}}, true, true,
         [](ILaserInterface &l, int i, bool n) {
             Outputs o;
             return l.getSwitchPosition(i, out(&o.byte, n));
         }},
        {"getSwitchPositionInside", 0xAE, "AE", 1, 1, {{true, {0x03}}}, true, true,
         [](ILaserInterface &l, int i, bool n) {
             Outputs o;
             return l.getSwitchPositionInside(i, out(&o.byte, n));
         }},
        {"setFactoryInfo", 0xAF, "AF 5A", 93, 92, anyReply, true, true,
         [](ILaserInterface &l, int i, bool n) { return l.setFactoryInfo(i, out(&record, n)); }},
        {"getFactoryInfo", 0xB0, "B0", 1, 1, {{true, filled(64, 0x31)}, {true, filled(26, 0x32)}}, true, true,
         [](ILaserInterface &l, int i, bool n) {
             // The reply comes in two reads, 64 + 26 = 90 bytes, the same 0x5A that the
             // setFactoryInfo request announces.
             Outputs o;
             return l.getFactoryInfo(i, out(&o.info, n));
         }},
        {"getModule", 0xB2, "B2", 1, 1, {{true, {'R', 'L'}}}, true, true,
         [](ILaserInterface &l, int i, bool n) {
             Outputs o;
             return l.getModule(i, out(o.text, n));
         }},
        {"getSerialNumber", 0xB4, "B4", 1, 1, {{true, {'S', '1'}}}, true, true,
         [](ILaserInterface &l, int i, bool n) {
             Outputs o;
             return l.getSerialNumber(i, out(o.text, n));
         }},
        floatGetter("getWavelength", 0xB3, &ILaserInterface::getWavelength),
        {"getPowerRange", 0xB1, "B1", 1, 1, {{true, filled(8, 1)}}, true, true,
         [](ILaserInterface &l, int i, bool n) {
             Outputs o;
             return l.getPowerRange(i, &o.range[0], out(&o.range[1], n));
         }},
        {"getLeaserVersion", 0xD1, "D1", 1, 1, {{true, {'V', '1', '.', '2'}}}, true, true,
         [](ILaserInterface &l, int i, bool n) {
             Outputs o;
             return l.getLeaserVersion(i, out(o.text, n), 8);
         }},
        {"getLaserUsedTime", 0xD2, "D2", 1, 1, {{true, filled(12, 0)}}, true, true,
         [](ILaserInterface &l, int i, bool n) {
             Outputs o;
             return l.getLaserUsedTime(i, &o.used[0], &o.used[1], out(&o.used[2], n));
         }},
        {"cleanLaserUsedTime", 0xD3, "D3", 1, 1, {{true, {0x01}}}, false, true,
         [](ILaserInterface &l, int i, bool) { return l.cleanLaserUsedTime(i); }},
        {"readAllLDVoltage", 0xB8, "B8 00 00", 3, 3, {{true, filled(64, 0)}, {true, filled(36, 0)}}, true, true,
         [](ILaserInterface &l, int i, bool n) {
             // Two reads of 64 + 36 = 100 bytes carry the 25 values, four bytes for each.
             Outputs o;
             return l.readAllLDVoltage(i, out(o.table, n));
         }},
        {"writeAllLDVoltage", 0xB7, "B7 64", 102, 102, {{true, {0x01}}}, true, false,
         [table](ILaserInterface &l, int i, bool n) { return l.writeAllLDVoltage(i, out(table, n)); }},
        {"readAllCoefVoltage", 0xB6, "B6", 1, 2, {{true, filled(50, 0)}}, true, true,
         [](ILaserInterface &l, int i, bool n) {
             // Here 50 bytes carry the 25 values, two for each, so a single read is enough.
             Outputs o;
             return l.readAllCoefVoltage(i, out(o.table, n));
         }},
        {"writeAllCoefVoltage", 0xB5, "B5 32", 52, 52, {{true, {0x01}}}, true, false,
         [table](ILaserInterface &l, int i, bool n) { return l.writeAllCoefVoltage(i, out(table, n)); }},
    };
    // The write rows for the two tables captured their own copy of the local array, so the
    // returned cases do not refer to this function's stack.
    return cases;
}
