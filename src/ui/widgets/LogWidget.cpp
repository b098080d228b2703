#include "LogWidget.h"

#include <QDateTime>
#include <QDebug>
#include <QHBoxLayout>
#include <QTextEdit>

namespace {
LogWidget *theLogWidget = nullptr;

QString withoutSpaces(QString text)
{
    return text.remove(QChar(' '));
}
}

LogWidget::LogWidget()
    : QWidget(nullptr)
{
    textEdit = new QTextEdit();
    auto *layout = new QHBoxLayout();
    layout->addWidget(textEdit);
    setLayout(layout);
}

LogWidget *LogWidget::getInstance()
{
    if (!theLogWidget)
        theLogWidget = new LogWidget();
    return theLogWidget;
}

bool LogWidget::isBlank(QString text)
{
    return withoutSpaces(text).isEmpty();
}

bool LogWidget::isNumeric(QString text)
{
    if (withoutSpaces(text).isEmpty())
        return false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || u == '.'))
            return false;
    }
    return true;
}

bool LogWidget::containsLetters(QString text)
{
    if (withoutSpaces(text).isEmpty())
        return true;
    int letters = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) {
            if (++letters >= 2)
                return true;
        }
    }
    return false;
}

void LogWidget::logText(QString text)
{
    qDebug().noquote() << text;
}

void LogWidget::logTextWithTime(QString text)
{
    qDebug().noquote() << "[" + QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz") + "] " + text + "\n";
}
