#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

// Collects the messages of one logging category while it lives (other categories pass on to
// the handler before it). With debugOn the category's debug lines are switched on, as an
// operator asks for them with QT_LOGGING_RULES; otherwise the program's own rules stand.
class CategoryLog
{
public:
    CategoryLog(const char *category, bool debugOn) : debugOn(debugOn)
    {
        std::lock_guard<std::mutex> guard(mutex());
        name() = QString::fromLatin1(category);
        collected().clear();
        previous() = qInstallMessageHandler(&CategoryLog::capture);
        if (debugOn)
            QLoggingCategory::setFilterRules(name() + QStringLiteral(".debug=true"));
    }
    ~CategoryLog()
    {
        if (debugOn)
            QLoggingCategory::setFilterRules(QString());
        std::lock_guard<std::mutex> guard(mutex());
        qInstallMessageHandler(previous());
    }
    CategoryLog(const CategoryLog &) = delete;
    CategoryLog &operator=(const CategoryLog &) = delete;

    // The messages of the category so far, in order.
    QStringList lines() const
    {
        std::lock_guard<std::mutex> guard(mutex());
        return collected();
    }

private:
    static void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        QtMessageHandler next = nullptr;
        {
            std::lock_guard<std::mutex> guard(mutex());
            if (context.category && name() == QLatin1String(context.category)) {
                collected() << text;
                return;
            }
            next = previous();
        }
        if (next)
            next(type, context, text);
    }
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static QString &name()
    {
        static QString n;
        return n;
    }
    static QStringList &collected()
    {
        static QStringList l;
        return l;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler h = nullptr;
        return h;
    }

    const bool debugOn;
};
