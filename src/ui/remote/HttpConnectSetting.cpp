/*
 * Builds a two-column form for one analysis result, turns it into a JSON body through LimsUpload,
 * posts it and tells the outcome in a message. The send button leads to sendData(), which first
 * calls LimsResultUpload(); that call stores the address the post then goes to, and the end time.
 * The workbench is asked for the spectrometer name once, while the form is built, and for the
 * result text whenever a body is made. The post waits inside an event loop, so the dialog can
 * disappear before sendData() goes on.
 */
#include "ui/remote/HttpConnectSetting.h"
#include "ui/widgets/DialogCloseButton.h"

#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "ui/widgets/Prompter.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A LIMS that accepted the connection and never answers must not hold the dialog for good.
const int AnswerWaitMs = 10000;

// Hands back the edit it was given, so that a field can be created, sized and assigned in one
// expression.
QLineEdit *fixedEdit(QLineEdit *edit)
{
    edit->setFixedSize(150, 30);
    return edit;
}
} // namespace

LimsHost::~LimsHost() = default;

// A null host is replaced by a plain LimsHost, whose answers are empty strings, so workbench is
// never null and its later uses need no check.
HttpConnectSetting::HttpConnectSetting(std::unique_ptr<LimsHost> host, QWidget *parent)
    : QDialog(parent)
    , workbench(host ? std::move(host) : std::make_unique<LimsHost>())
{
    setWindowTitle(tr("LIMS上传"));
    setMinimumSize(450, 450);

    auto *left = new QGroupBox(this);
    auto *leftForm = new QFormLayout(left);
    operatorEdit = new QLineEdit(QStringLiteral("admin"), left);
    taskIdEdit = new QLineEdit(QStringLiteral("20230110-001"), left);
    sampleTypeEdit = new QLineEdit(QStringLiteral("oil"), left);
    sampleNoEdit = fixedEdit(new QLineEdit(QStringLiteral("230317-ACtest-110"), left));
    startTimeEdit = new QLineEdit(LimsUpload::timeText(QDateTime::currentDateTime()), left);
    timesEdit = fixedEdit(new QLineEdit(QStringLiteral("1"), left));
    leftForm->addRow(tr("分析人: "), operatorEdit);
    leftForm->addRow(tr("任务id: "), taskIdEdit);
    leftForm->addRow(tr("样品类型: "), sampleTypeEdit);
    leftForm->addRow(tr("样品编号: "), sampleNoEdit);
    leftForm->addRow(tr("开始时间: "), startTimeEdit);
    leftForm->addRow(tr("测试次数: "), timesEdit);

    auto *right = new QGroupBox(this);
    auto *rightForm = new QFormLayout(right);
    // The configured LIMS host only prefills the address; what the operator types over it is read
    // at the send and is not written back to the settings here.
    addressEdit = fixedEdit(new QLineEdit(LimsUpload::defaultAddress(ConfigManager::getInstance()->getLimsHost()), right));
    equipmentEdit = new QLineEdit(workbench->spectrometerName(), right);
    elementEdit = new QLineEdit(QStringLiteral("U"), right);
    resultEdit = new QLineEdit(QStringLiteral("0"), right);
    unitEdit = fixedEdit(new QLineEdit(QStringLiteral("mg/L"), right));
    // endTime still holds its initial pattern text here, so the field shows the expected format
    // until the first body is built.
    endTimeEdit = fixedEdit(new QLineEdit(endTime, right));
    rightForm->addRow(tr("地址: "), addressEdit);
    rightForm->addRow(tr("设备位号: "), equipmentEdit);
    rightForm->addRow(tr("分析项目: "), elementEdit);
    rightForm->addRow(tr("分析结果: "), resultEdit);
    rightForm->addRow(tr("单位: "), unitEdit);
    rightForm->addRow(tr("结束时间: "), endTimeEdit);

    sendButton = new QPushButton(tr("发送信息"), this);
    sendButton->setFixedSize(120, 30);
    auto *groups = new QHBoxLayout;
    groups->addWidget(left);
    groups->addWidget(right);
    auto *column = new QVBoxLayout(this);
    column->addLayout(groups);
    column->addWidget(sendButton);
    column->addStretch();
    connect(sendButton, &QPushButton::clicked, this, &HttpConnectSetting::sendData);

    // The object names repeat the member names, so a field can be found by name from outside; a
    // renamed member needs its string changed by hand.
    const QList<QPair<QLineEdit *, const char *>> names = {
        {operatorEdit, "operatorEdit"}, {taskIdEdit, "taskIdEdit"},   {sampleTypeEdit, "sampleTypeEdit"},
        {sampleNoEdit, "sampleNoEdit"}, {startTimeEdit, "startTimeEdit"}, {timesEdit, "timesEdit"},
        {addressEdit, "addressEdit"},   {equipmentEdit, "equipmentEdit"}, {elementEdit, "elementEdit"},
        {resultEdit, "resultEdit"},     {unitEdit, "unitEdit"},         {endTimeEdit, "endTimeEdit"}};
    for (const auto &n : names)
        n.first->setObjectName(n.second);
    sendButton->setObjectName("sendButton");
    addDialogCloseButton(this);
}

HttpConnectSetting::~HttpConnectSetting() = default;

// The whole LimsUpload is replaced, not just its clock, so whatever the previous one had kept is
// dropped with it.
void HttpConnectSetting::setClock(std::function<QDateTime()> clock)
{
    upload = LimsUpload(std::move(clock));
}

QJsonArray HttpConnectSetting::LimsResultUpload()
{
    address = addressEdit->text();
    // The end time is taken once and then used for the member, the field and the body, so the
    // three show the same value.
    endTime = upload.nextEndTime();
    endTimeEdit->setText(endTime);
    LimsResultForm form;
    form.operatorName = operatorEdit->text();
    form.taskId = taskIdEdit->text();
    form.sampleType = sampleTypeEdit->text();
    form.sampleNo = sampleNoEdit->text();
    form.startTime = startTimeEdit->text();
    form.timesText = timesEdit->text();
    form.equipmentNo = equipmentEdit->text();
    form.elementName = elementEdit->text();
    // The result is asked of the workbench at this moment; text typed into the result field does
    // not reach the body.
    form.resultText = workbench->identificationResultText();
    form.unit = unitEdit->text();
    return LimsUpload::body(form, endTime);
}

void HttpConnectSetting::sendData()
{
    // The body has to come first: building it also copies the address field into the member that
    // send() is given below.
    const QByteArray body = QJsonDocument(LimsResultUpload()).toJson(QJsonDocument::Indented);
    Prompter *prompter = Prompter::instance();
    // One send at a time: the wait below runs the event loop, where a second click would nest.
    sendButton->setEnabled(false);
    // The dialog may be closed (and deleted) while the send waits: only copies go in.
    const QPointer<HttpConnectSetting> self(this);
    LimsUpload sender = upload;
    const LimsUpload::Outcome outcome = sender.send(QString(address), body, FixedWaits::ms(AnswerWaitMs));
    // Once the dialog is deleted, the button, the members and this as the message's parent are
    // gone, so nothing below may run.
    if (!self)
        return;
    sendButton->setEnabled(true);
    // An empty address comes back from send() as an outcome of its own, so the field is not tested
    // before the post.
    switch (outcome) {
    case LimsUpload::Outcome::EmptyAddress:
        prompter->warning(this, tr("提示"), tr("发送地址为空"), QMessageBox::Ok);
        break;
    case LimsUpload::Outcome::Failed:
        prompter->warning(this, tr("提示"), tr("发送数据失败,请核对网络地址"), QMessageBox::Ok);
        break;
    case LimsUpload::Outcome::Sent:
        prompter->warning(this, tr("提示"), tr("发送数据成功"), QMessageBox::Ok);
        break;
    }
}
