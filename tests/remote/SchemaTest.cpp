// The generated message classes against the schema's table of names, numbers
// and types, golden bytes, and round trips through Python's protobuf.
#include "RemoteTestSupport.h"
#include "TestSupport.h"
#include "veltraRemote.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

namespace {

// One line per message: "Name: field number type ..." where type is a scalar type,
// "*Name" for a message or enum type, and a leading "+" marks a repeated field.
const char *const MessageTable = R"(
VeltraRspHead: code 1 int32, msg 2 bytes
SetIntegralTimeReq: time 1 uint64
SetLaserPowerReq: power 1 int32
SetLaserModeReq: mode 1 *ELaserMode
SetHardAverageCountReq: avg 1 int32
SetSoftAverageCountReq: avg 1 int32
SetBoxcarReq: boxcar 1 int32
SetRunModeReq: mode 1 *ERunningMode
SetPrehandlingReq: interpEnable 1 bool, interpBegin 2 int32, interpEnd 3 int32, baselineEnable 4 bool, baselineLamda 5 int32, baselineOrder 6 double, smoothEnable 7 bool, smoothLamda 8 int32, smoothOrder 9 double
SubsectionIntegralReq: open 1 bool, max_slice_us 2 uint32
SetLampSwitchReq: open 1 bool
CollectSpectrumRsp: head 1 *VeltraRspHead, lightSpectrum 2 +double, darkSpectrum 3 +double, wavelength 4 +double
ContinueCollectSpectrumRsp: head 1 *VeltraRspHead, lightSpectrum 2 +double, darkSpectrum 3 +double, wavelength 4 +double
GetTheProcessedSpectrumRsp: head 1 *VeltraRspHead, spectrum 2 +double
CollectWavelengthsRsp: head 1 *VeltraRspHead, wavelengths 2 +double
CollectRamanShiftRsp: head 1 *VeltraRspHead, ramanshift 2 +double
GetSpectrumPixelRsp: head 1 *VeltraRspHead, pixel 2 uint32
GetSpectrumStatusRsp: head 1 *VeltraRspHead, ready 2 bool
GetLaserChannelRsp: head 1 *VeltraRspHead, laserIndex 2 int32
SwitchedLaserChannelReq: laserIndex 1 int32
GetLaserStatusReq: laserIndex 1 int32
GetLaserStatusRsp: head 1 *VeltraRspHead, ready 2 int32
GetPhotoSwitchStatusRsp: head 1 *VeltraRspHead, ready 2 bool
GetMotorStatusReq: platform 1 *EMotorPlatform
GetMotorStatusRsp: head 1 *VeltraRspHead, ready 2 bool
MotorResetToZeroReq: platform 1 *EMotorPlatform, operatingAxis 2 *EMotorAxis
MotorStopReq: platform 1 *EMotorPlatform, operatingAxis 2 *EMotorAxis
GetMotorPositionReq: platform 1 *EMotorPlatform, operatingAxis 2 *EMotorAxis
GetMotorPositionRsp: head 1 *VeltraRspHead, absolutePosition 2 int32
MotorMoveToPositionReq: platform 1 *EMotorPlatform, operatingAxis 2 *EMotorAxis, absolutePosition 3 int32
MotorMoveDistanceReq: platform 1 *EMotorPlatform, operatingAxis 2 *EMotorAxis, distance 3 int32
DetectionSpectrumReq: algorithm 1 *EDetectionAlgorithm, thresholdValue 2 uint32, maxResultCount 3 uint32, toleranceRange 4 uint32, mixtureCount 5 uint32
DetectionResult: name 1 bytes, purity 2 float, fcorr 3 float
DetectionSpectrumRsp: results 1 +*DetectionResult
HyperspectralCollectReq: scanAreaX 1 float, scanAreaY 2 float, scanPointX 3 uint32, scanPointY 4 uint32
HyperspectralCollectRsp: isFinished 1 bool, indexX 2 int32, indexY 3 int32, lightSpectrum 4 +double, darkSpectrum 5 +double
GetHyperspectralImgReq: imgType 1 *EHyperspectralImgType, calcMode 2 *EHyperspectralCalcMode, startPos 3 int32, endPos 4 int32, colorRange 5 *EHyperspectralColor, display 6 *EHyperspectralDisplayMode, customMinColorValue 7 uint32, customMaxColorValue 8 uint32, smoothRange 9 uint32, smoothLevel 10 uint32
GetHyperspectralImgRsp: width 1 uint32, height 2 uint32, imgData 3 bytes
DatabaseCategoryInfo: categoryID 1 int32, categoryName 2 bytes, categoryDescribe 3 bytes, spectrumCount 4 uint32, createTime 5 uint32, modifyTime 6 uint32
DatabaseAddCategoryReq: categoryName 1 bytes, categoryDescribe 2 bytes
DatabaseDeleteCategoryReq: categoryID 1 +int32
DatabaseModifyCategoryReq: categoryID 1 int32, newName 2 bytes, newDescribe 3 bytes
DatabaseSearchCategoryReq: pagesize 1 uint32, pageindex 2 uint32
DatabaseSearchCategoryRsp: head 1 *VeltraRspHead, totalSize 2 uint32, databaseCategoryInfos 3 +*DatabaseCategoryInfo
DatabaseSpectrumInfo: name 1 bytes, categoryID 2 int32, integralTime 3 uint32, laserPower 4 uint32, IUPACname 5 bytes, formula 6 bytes, CASno 7 bytes, molecularWeight 8 float
DatabaseSpectrumData: info 1 *DatabaseSpectrumInfo, spectrumID 2 int32, createTime 3 uint32, modifyTime 4 uint32, spectrum 5 +double
DatabaseAddLastCollectedSpectrumReq: spectrumInfo 1 *DatabaseSpectrumInfo
DatabaseDeleteSpectrumReq: spectrumID 1 +int32
DatabaseModifySpectrumInfoReq: spectrumID 1 int32, newInfo 2 *DatabaseSpectrumInfo
DatabaseSearchSpectrumReq: pagesize 1 uint32, pageindex 2 uint32
DatabaseSearchSpectrumRsp: head 1 *VeltraRspHead, totalSize 2 uint32, databaseSpectrumDatas 3 +*DatabaseSpectrumData
HeartBeatReq: active 1 bool
HeartBeatRsp: head 1 *VeltraRspHead, time 2 uint32
)";

// Requests without fields.
const char *const EmptyRequests =
    "SaveLightSpectrumReq SaveDarkSpectrumReq CollectSpectrumReq GetTheProcessedSpectrumReq "
    "ContinueCollectSpectrumReq StopContinueCollectSpectrumReq CollectWavelengthsReq CollectRamanShiftReq "
    "GetLaserChannelReq GetSpectrumPixelReq GetSpectrumStatusReq GetPhotoSwitchStatusReq StopHyperspectralCollectReq";

// Responses whose only field is 1 head.
const char *const HeadOnlyResponses =
    "SetIntegralTimeRsp SetLaserPowerRsp SetLaserModeRsp SetHardAverageCountRsp SetSoftAverageCountRsp "
    "SaveLightSpectrumRsp SaveDarkSpectrumRsp StopContinueCollectSpectrumRsp SetPrehandlingRsp SetBoxcarRsp "
    "SetRunModeRsp SwitchedLaserChannelRsp MotorResetToZeroRsp MotorStopRsp MotorMoveToPositionRsp "
    "MotorMoveDistanceRsp StopHyperspectralCollectRsp DatabaseAddCategoryRsp DatabaseDeleteCategoryRsp "
    "DatabaseModifyCategoryRsp DatabaseAddLastCollectedSpectrumRsp DatabaseDeleteSpectrumRsp "
    "DatabaseModifySpectrumInfoRsp SetLampSwitchRsp SubsectionIntegralRsp";

// One line per enum: "Name: value number, ...". The values stand in the order the schema declares
// them, because the test compares whole lists; numbers may have gaps, as in ERunningMode, which
// goes from 1 to 11.
const char *const EnumTable = R"(
ELaserMode: e_LaserClose 0, e_LaserOpen 1, e_LaserAuto 2
EMotorAxis: e_None 0, e_X_Axis 1, e_Y_Axis 2, e_Z_Axis 3
ERunningMode: e_normal 0, e_raman 1, e_trans 11, e_reflex 21, e_radia 31, e_absorb 41
EDetectionAlgorithm: e_HQI 0, e_Reverse 1, e_Mixture 2, e_CNN 3
EMotorPlatform: e_moreChannelLaser 0, e_microscopeScan 1
EHyperspectralCalcMode: e_peakIntensity 0, e_pealArea 1
EHyperspectralDisplayMode: e_auto 0, e_maximize 1, e_custom 2
EHyperspectralColor: e_multicolour 0, e_red 1, e_yellow 2, e_blue 3, e_black 4
EHyperspectralImgType: e_PNG 0, e_JPEG 1
)";

// "name number type" of every field of every message, from the tables above.
QMap<QString, QStringList> expectedMessages()
{
    // Keyed by message name, so a name listed in two tables would collapse into one entry. The
    // tables hold 53, 13 and 25 names, which gives the 91 entries the message test expects.
    QMap<QString, QStringList> table;
    // The raw string starts and ends with a newline; skipping empty parts drops the blank lines
    // these would produce.
    for (const QString &line : QString(MessageTable).split('\n', Qt::SkipEmptyParts)) {
        const int colon = line.indexOf(':');
        QStringList fields;
        // "GetMotorStatusRsp: head 1 *VeltraRspHead, ready 2 bool" becomes the key
        // GetMotorStatusRsp with the two entries "head 1 *VeltraRspHead" and "ready 2 bool".
        // simplified() removes the space left after the colon and after each comma.
        for (const QString &f : line.mid(colon + 1).split(',', Qt::SkipEmptyParts))
            fields << f.simplified();
        table.insert(line.left(colon), fields);
    }
    // Empty parts are kept here and in the next loop, so names must be separated by exactly one
    // space, also where two string literals join. A doubled or trailing space would add an entry
    // with an empty name and break the count of 91.
    for (const QString &name : QString(EmptyRequests).split(' '))
        table.insert(name, {});
    for (const QString &name : QString(HeadOnlyResponses).split(' '))
        table.insert(name, {"head 1 *VeltraRspHead"});
    return table;
}

// Writes a field in the notation of the tables, so that the two can be compared as plain strings.
// The results field of DetectionSpectrumRsp, for example, gives "results 1 +*DetectionResult".
QString describeField(const FieldDescriptor *f)
{
    QString type;
    // type_name() would only say "message" or "enum" for these two kinds, so the name of the
    // referred type is used instead. name() leaves out the package, which is why the tables say
    // *ELaserMode and not *Veltra.ELaserMode.
    if (f->type() == FieldDescriptor::TYPE_MESSAGE)
        type = "*" + QString::fromStdString(f->message_type()->name());
    else if (f->type() == FieldDescriptor::TYPE_ENUM)
        type = "*" + QString::fromStdString(f->enum_type()->name());
    else
        type = QString::fromLatin1(f->type_name());
    // The plus sign is added last so that it stands before the star, as in the tables.
    if (f->is_repeated())
        type = "+" + type;
    return QString("%1 %2 %3").arg(QString::fromStdString(f->name())).arg(f->number()).arg(type);
}

const FileDescriptor *schemaFile()
{
    // Any message of the schema leads to the same file descriptor. The protobuf library owns it,
    // so callers must not delete it.
    return Veltra::VeltraRspHead::descriptor()->file();
}

// Puts a common prologue before the script, which makes the generated module available as pb. The
// prologue uses sys.argv[1] for the folder of that module, so the caller's own arguments start at
// sys.argv[2].
QString pythonRoundTrip(const QString &script, const QStringList &args, bool *ok)
{
    return TestSupport::runPython("import sys\nsys.path.insert(0, sys.argv[1])\nimport veltraRemote_pb2 as pb\n" + script,
                                  QStringList{RemoteTest::pythonProtoDir()} + args, ok);
}

} // namespace

TEST(SchemaTest, FileIsProto3PackageVeltraWithoutImportsOptionsOrServices)
{
    const FileDescriptor *file = schemaFile();
    // The name is the path relative to protoc's proto path, so it has no folder only when the
    // schema is compiled from its own directory.
    EXPECT_EQ(file->name(), "veltraRemote.proto");
    EXPECT_EQ(file->package(), "Veltra");
    EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO3);
    EXPECT_EQ(file->dependency_count(), 0);
    EXPECT_EQ(file->service_count(), 0);
    // The options are themselves a message, so zero serialized bytes mean that no file option is
    // set, whichever it might be.
    EXPECT_EQ(file->options().ByteSizeLong(), 0u);
}

TEST(SchemaTest, EveryMessageHasTheTabledFieldsLetterForLetter)
{
    const QMap<QString, QStringList> expected = expectedMessages();
    const FileDescriptor *file = schemaFile();
    // Together with the lookup in the loop, the two equal counts show that the schema and the
    // table hold the same names: no message is missing on either side.
    EXPECT_EQ(expected.size(), 91);
    ASSERT_EQ(file->message_type_count(), 91);
    for (int i = 0; i < file->message_type_count(); ++i) {
        const Descriptor *m = file->message_type(i);
        const QString name = QString::fromStdString(m->name());
        ASSERT_TRUE(expected.contains(name)) << name.toStdString() << " is not in the table";
        QStringList got;
        for (int f = 0; f < m->field_count(); ++f) {
            got << describeField(m->field(f));
            // A singular message field has presence by nature. A scalar has it in proto3 only when
            // marked optional or placed in a oneof, and then a zero that was set would be sent
            // rather than left out, changing the bytes on the wire.
            EXPECT_FALSE(m->field(f)->has_presence() && m->field(f)->type() != FieldDescriptor::TYPE_MESSAGE)
                << name.toStdString() << ": singular scalars have implicit presence";
            // Only repeated numbers, bools and enums can be packed; repeated messages such as
            // DetectionResult are passed over. Packed lists carry one tag and one length for the
            // whole list, so 2048 doubles take 16384 bytes plus that short prefix instead of a tag
            // for each value.
            if (m->field(f)->is_repeated() && m->field(f)->is_packable()) {
                EXPECT_TRUE(m->field(f)->is_packed()) << name.toStdString();
            }
        }
        // field(f) counts in declaration order, so the comparison covers the order of the fields
        // too: swapping two lines in the schema fails here although the encoding would stay
        // compatible.
        EXPECT_EQ(got, expected.value(name)) << name.toStdString();
        // message_type_count() sees top-level messages only. Ruling out nested types keeps the
        // count of 91 complete, and it also excludes map fields, for which protobuf generates a
        // nested entry type.
        EXPECT_EQ(m->nested_type_count(), 0);
        EXPECT_EQ(m->enum_type_count(), 0);
    }
}

TEST(SchemaTest, EveryEnumHasTheTabledValues)
{
    const FileDescriptor *file = schemaFile();
    QStringList lines = QString(EnumTable).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(file->enum_type_count(), 9);
    ASSERT_EQ(lines.size(), 9);
    for (const QString &line : lines) {
        const int colon = line.indexOf(':');
        const EnumDescriptor *e = file->FindEnumTypeByName(line.left(colon).toStdString());
        // This has to be an ASSERT, since the lines below dereference the pointer.
        ASSERT_NE(e, nullptr) << line.toStdString();
        QStringList got;
        // value(v) takes an index, not an enum number: in ERunningMode index 2 is e_trans, whose
        // number is 11.
        for (int v = 0; v < e->value_count(); ++v)
            got << QString("%1 %2").arg(QString::fromStdString(e->value(v)->name())).arg(e->value(v)->number());
        QStringList want;
        for (const QString &v : line.mid(colon + 1).split(',', Qt::SkipEmptyParts))
            want << v.simplified();
        EXPECT_EQ(got, want) << line.toStdString();
    }
}

TEST(SchemaTest, SuccessHeadHasItsGoldenBytes)
{
    Veltra::VeltraRspHead head;
    head.set_code(0);
    head.set_msg("success");
    // 12 is the tag of field 2 with wire type 2, (2 << 3) | 2; 07 is the length, and the rest
    // spells "success". The code is absent although it was set, because proto3 leaves out a scalar
    // that equals its default of 0.
    EXPECT_EQ(QByteArray::fromStdString(head.SerializeAsString()).toHex(' '), QByteArray("12 07 73 75 63 63 65 73 73"));
    // A head of code 0 and no text is an empty embedded message; a request of defaults is no bytes.
    Veltra::SetIntegralTimeRsp reply;
    // Calling mutable_head() is enough to make the head present, even with nothing set in it. It
    // is then written as tag 0a, (1 << 3) | 2, followed by length 00.
    reply.mutable_head();
    EXPECT_EQ(QByteArray::fromStdString(reply.SerializeAsString()).toHex(' '), QByteArray("0a 00"));
    EXPECT_EQ(Veltra::SetIntegralTimeReq().ByteSizeLong(), 0u);
    EXPECT_EQ(Veltra::DetectionSpectrumReq().ByteSizeLong(), 0u);
}

// The text fields are of type bytes, so protobuf neither checks nor converts their encoding: both
// sides have to agree on UTF-8 and convert explicitly. The test goes from C++ to Python and back,
// comparing the text at each end.
TEST(SchemaTest, ChineseTextInBytesFieldsRoundTripsThroughPython)
{
    const QString name = QStringLiteral("聚苯乙烯 标准品");
    const QString describe = QStringLiteral("拉曼光谱参考 ①");
    Veltra::DatabaseAddCategoryReq req;
    req.set_categoryname(name.toUtf8().toStdString());
    req.set_categorydescribe(describe.toUtf8().toStdString());
    bool ok = false;
    // The message travels as hex because serialized bytes can contain zeros, which a command-line
    // argument cannot hold. Python adds "!" to the name, which shows that it decoded and encoded
    // the text again and did not just echo the input. json.dumps escapes non-ASCII characters by
    // default, so the printed line does not depend on the console's encoding.
    const QString out = pythonRoundTrip(
        "import json\n"
        "m = pb.DatabaseAddCategoryReq()\n"
        "m.ParseFromString(bytes.fromhex(sys.argv[2]))\n"
        "back = pb.DatabaseAddCategoryReq(categoryName=(m.categoryName.decode('utf-8') + '!').encode('utf-8'),\n"
        "                                  categoryDescribe=m.categoryDescribe)\n"
        "print(json.dumps({'name': m.categoryName.decode('utf-8'), 'describe': m.categoryDescribe.decode('utf-8'),\n"
        "                  'back': back.SerializeToString().hex()}))\n",
        {QString::fromLatin1(QByteArray::fromStdString(req.SerializeAsString()).toHex())}, &ok);
    ASSERT_TRUE(ok);
    const QJsonObject result = QJsonDocument::fromJson(out.toUtf8()).object();
    EXPECT_EQ(result.value("name").toString(), name);
    EXPECT_EQ(result.value("describe").toString(), describe);
    Veltra::DatabaseAddCategoryReq back;
    const QByteArray bytes = QByteArray::fromHex(result.value("back").toString().toLatin1());
    ASSERT_TRUE(back.ParseFromArray(bytes.constData(), bytes.size()));
    // The size is passed along because the field holds arbitrary bytes and may not be treated as a
    // zero-terminated string.
    EXPECT_EQ(QString::fromUtf8(back.categoryname().data(), int(back.categoryname().size())), name + "!");
    EXPECT_EQ(QString::fromUtf8(back.categorydescribe().data(), int(back.categorydescribe().size())), describe);
}

// Numbers must arrive even when the flag that enables their step is false, so a sender can switch
// a step off without losing its settings. Each number here is non-zero, since a zero would be left
// off the wire and be missing from the list of fields.
TEST(SchemaTest, PrehandlingWithEveryFlagFalseKeepsItsNumbers)
{
    Veltra::SetPrehandlingReq req;
    req.set_interpbegin(200);
    req.set_interpend(3200);
    req.set_baselinelamda(100000);
    req.set_baselineorder(2.0);
    req.set_smoothlamda(50);
    req.set_smoothorder(0.5);
    bool ok = false;
    const QString out = pythonRoundTrip(
        "m = pb.SetPrehandlingReq()\n"
        "m.ParseFromString(bytes.fromhex(sys.argv[2]))\n"
        "print(sorted(f.number for f, v in m.ListFields()), m.interpBegin, m.interpEnd, m.baselineLamda,\n"
        "      m.baselineOrder, m.smoothLamda, m.smoothOrder, m.interpEnable, m.baselineEnable, m.smoothEnable)\n",
        {QString::fromLatin1(QByteArray::fromStdString(req.SerializeAsString()).toHex())}, &ok);
    ASSERT_TRUE(ok);
    // ListFields() reports only the fields that hold a non-default value. The flags 1, 4 and 7 are
    // false and therefore missing from the list, yet reading them still gives False.
    EXPECT_EQ(out.trimmed(), QString("[2, 3, 5, 6, 8, 9] 200 3200 100000 2.0 50 0.5 False False False"));
}
