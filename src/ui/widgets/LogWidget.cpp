/*
 * Tests a text character by character for blankness, digits or letters, and writes lines to Qt's
 * debug output. The checks and writers are static and work on their argument alone.
 */
#include "ui/widgets/LogWidget.h"

#include <QDateTime>
#include <QDebug>
#include <QHBoxLayout>
#include <QTextEdit>

namespace {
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
    // Nothing in the program holds it; the text checks are static and need no instance.
    static LogWidget *const instance = new LogWidget();
    return instance;
}

bool LogWidget::isBlank(QString text)
{
    return withoutSpaces(text).isEmpty();
}

bool LogWidget::isNumeric(QString text)
{
    if (withoutSpaces(text).isEmpty())
        return false;
    // Walks the text itself, not the copy without spaces, so "1 2" fails. "1.2.3" passes: true
    // does not promise that the text converts to a number.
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
            // One letter is not enough: "1e5" gives false, "5nm" gives true at the m.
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
