#pragma once

#include "remote/LimsUpload.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;

// What the result upload takes from the workbench: the identification page's result text at the
// moment of sending, and the spectrometer selected when the dialog is built. The defaults stand
// for an absent workbench (no result, no spectrometer).
class LimsHost
{
public:
    virtual ~LimsHost();
    virtual QString identificationResultText() const { return QString(); }
    virtual QString spectrometerName() const { return QString(); }
};

// The dialog that sends one analysis result to a laboratory information system: the operator
// fills in the sample and task data, and "发送信息" posts them with the current identification
// result as JSON to the address shown. It reads its fields, lets LimsUpload build and post the
// body, and shows the outcome.
class HttpConnectSetting : public QDialog
{
    Q_OBJECT
public:
    // The host belongs to the dialog from here on (null: an absent workbench).
    explicit HttpConnectSetting(std::unique_ptr<LimsHost> host, QWidget *parent = nullptr);
    ~HttpConnectSetting() override;

    // Tests: the clock the send time is read from.
    void setClock(std::function<QDateTime()> clock);
    // The address and the end time of the last send.
    QString lastAddress() const { return address; }
    QString lastEndTime() const { return endTime; }

    // The body as it would be sent now; stores the address and the end time and shows the end time.
    QJsonArray LimsResultUpload();

private:
    friend struct HttpConnectSettingProbe;
    QLineEdit *operatorEdit = nullptr;    // "分析人: "
    QLineEdit *taskIdEdit = nullptr;      // "任务id: "
    QLineEdit *sampleTypeEdit = nullptr;  // "样品类型: "
    QLineEdit *sampleNoEdit = nullptr;    // "样品编号: "
    QLineEdit *startTimeEdit = nullptr;   // "开始时间: "
    QLineEdit *timesEdit = nullptr;       // "测试次数: "
    QLineEdit *addressEdit = nullptr;     // "地址: "
    QLineEdit *equipmentEdit = nullptr;   // "设备位号: "
    QLineEdit *elementEdit = nullptr;     // "分析项目: "
    QLineEdit *resultEdit = nullptr;      // "分析结果: " (shown only)
    QLineEdit *unitEdit = nullptr;        // "单位: "
    QLineEdit *endTimeEdit = nullptr;     // "结束时间: "
    QPushButton *sendButton = nullptr;    // "发送信息"

public Q_SLOTS:
    void sendData();

private:
    std::unique_ptr<LimsHost> workbench;
    LimsUpload upload;
    QString address;
    QString endTime = QStringLiteral("yyyy-MM-dd hh:mm:ss");
};
