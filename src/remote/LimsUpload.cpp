/*
 * Turns a filled-in result form into a JSON array and posts it, holding the caller in a local
 * event loop until the reply finishes or a timer fires. The body takes its end time as text, which
 * nextEndTime supplies, and send takes bytes, so the array must be serialised in between. The
 * clock is the only state kept; each send creates its own network manager.
 */
#include "remote/LimsUpload.h"

#include "remote/RemoteLog.h"

#include <QEventLoop>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

LimsUpload::LimsUpload(std::function<QDateTime()> clock)
    : clock(clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); })
{
}

QString LimsUpload::defaultAddress(const QString &host)
{
    return QStringLiteral("http://%1:8086/LIMS/autoEqApi/UploadHkedResult").arg(host);
}

QString LimsUpload::timeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QJsonArray LimsUpload::body(const LimsResultForm &form, const QString &endTime)
{
    const QString value = form.resultText.isEmpty() ? QStringLiteral("0") : form.resultText;
    const QJsonObject element{{"ElementName", form.elementName}, {"ElementValue", value}, {"Unit", form.unit}};
    // The receiving system reads four result slots per upload; all four carry the one result.
    const QJsonArray data{element, element, element, element};
    bool ok = false;
    // The whole text must be a base 10 integer: "010" gives 10, while "3x" or an empty text clears
    // ok and is sent as 0.
    const int times = form.timesText.toInt(&ok, 10);
    QJsonObject result;
    result.insert("data", data);
    result.insert("Operator", form.operatorName);
    result.insert("TaskId", form.taskId);
    result.insert("SampleType", form.sampleType);
    result.insert("Times", ok ? times : 0);
    result.insert("StartTime", form.startTime);
    result.insert("EndTime", endTime);
    result.insert("SampleNo", form.sampleNo);
    result.insert("EquipmentNo", form.equipmentNo);
    return QJsonArray{result};
}

QString LimsUpload::nextEndTime() const
{
    return timeText(clock());
}

LimsUpload::Outcome LimsUpload::send(const QString &address, const QByteArray &body, int waitMs)
{
    if (address.isEmpty())
        return Outcome::EmptyAddress;
    QNetworkAccessManager access;
    QNetworkRequest request(QUrl(address, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The manager owns the reply, so the reply goes when send returns and must be read before
    // that.
    QPointer<QNetworkReply> reply = access.post(request, body);
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(reply.data(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&bound, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // The loop is entered only for an unfinished reply, since a finished signal already emitted
    // could not quit it.
    if (!reply->isFinished()) {
        bound.start(waitMs);
        loop.exec();
    }
    // Aborting ends the request, and the outcome is Failed whatever part of an answer had arrived.
    if (timedOut || !reply->isFinished()) {
        reply->abort();
        qCDebug(remoteLog).noquote() << "LIMS: no answer from" << address;
        return Outcome::Failed;
    }
    qCDebug(remoteLog).noquote() << "LIMS:" << QString::fromUtf8(reply->readAll());
    return reply->error() == QNetworkReply::NoError ? Outcome::Sent : Outcome::Failed;
}
