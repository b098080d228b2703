#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QString>

#include <functional>

// The values of one analysis result as the operator filled them in for the laboratory
// information system (LIMS).
struct LimsResultForm
{
    QString operatorName;  // "Operator"
    QString taskId;        // "TaskId"
    QString sampleType;    // "SampleType"
    QString sampleNo;      // "SampleNo"
    QString startTime;     // "StartTime", sent as written
    QString timesText;     // "Times", a decimal integer (0 when it is none)
    QString equipmentNo;   // "EquipmentNo"
    QString elementName;   // "ElementName"
    QString resultText;    // "ElementValue" (empty: "0")
    QString unit;          // "Unit"
};

// Posts one result to a LIMS as JSON: the request body, and a send that waits a bounded time
// for the answer. Qt Core and Network only; the dialog reads its fields and shows the outcome.
class LimsUpload
{
public:
    enum class Outcome { Sent, EmptyAddress, Failed };

    // The clock gives the send time (the local time by default; tests inject theirs).
    explicit LimsUpload(std::function<QDateTime()> clock = nullptr);

    // The default address on a host.
    static QString defaultAddress(const QString &host);
    // Times as the LIMS reads them: "yyyy-MM-dd hh:mm:ss".
    static QString timeText(const QDateTime &time);
    // The body: an array of one object whose "data" holds four identical result objects.
    static QJsonArray body(const LimsResultForm &form, const QString &endTime);

    // The send time of the next send, read from the clock.
    QString nextEndTime() const;
    // Posts the body to the address and waits (with a running event loop) for the answer, at
    // most waitMs. Nothing is sent for an empty address. An error, an HTTP error status or no
    // answer within the bound are failures. The answer's body is logged, not interpreted.
    Outcome send(const QString &address, const QByteArray &body, int waitMs);

private:
    std::function<QDateTime()> clock;
};
