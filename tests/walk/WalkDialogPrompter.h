#pragma once

// A prompter for the steps that operate a modal dialog of the window: the boxes go to the
// session's prompter (its log and rules) and are noted, each dialog is shown and driven while
// it is open, and a file dialog is answered with the one file the step offers.
#include "Walk.h"

#include <QApplication>
#include <QDialog>
#include <QStringList>

#include <functional>

namespace Walk {

class DialogDrivingPrompter : public ScriptedPrompter
{
public:
    explicit DialogDrivingPrompter(WalkPrompter *session) : session(session) {}
    QMessageBox::StandardButton information(QWidget *p, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons b) override
    {
        seen << title + " / " + text;
        return session->information(p, title, text, b);
    }
    QMessageBox::StandardButton warning(QWidget *p, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons b) override
    {
        seen << title + " / " + text;
        return session->warning(p, title, text, b);
    }
    QMessageBox::StandardButton critical(QWidget *p, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons b) override
    {
        seen << title + " / " + text;
        return session->critical(p, title, text, b);
    }
    QMessageBox::StandardButton question(QWidget *p, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons b) override
    {
        seen << title + " / " + text;
        return session->question(p, title, text, b);
    }
    int choose(QWidget *p, const QString &title, const QString &text, const QStringList &buttons, int defaultButton,
               int escapeButton) override
    {
        seen << title + " / " + text;
        return session->choose(p, title, text, buttons, defaultButton, escapeButton);
    }
    // The offered file, with the name filter at offeredFilterIndex of the dialog's filters chosen.
    QStringList getOpenFileNamesAndFilter(QWidget *, const QString &, const QString &, const QString &filter,
                                          QString *selectedFilter) override
    {
        if (selectedFilter)
            *selectedFilter = filter.split(";;").value(offeredFilterIndex).simplified();
        return offeredFile.isEmpty() ? QStringList() : QStringList{offeredFile};
    }
    int execDialog(QDialog *dialog) override
    {
        dialogs << dialog->windowTitle();
        dialog->show();
        QApplication::processEvents();
        if (drive)
            drive(dialog);
        if (dialog->isVisible())
            dialog->reject();
        return dialog->result();
    }

    WalkPrompter *session;
    QStringList seen;
    QStringList dialogs;
    QString offeredFile;
    int offeredFilterIndex = 0;
    std::function<void(QDialog *)> drive;
};

// Installs a step's prompter and puts the session's back afterwards.
struct PrompterSwap
{
    PrompterSwap(Prompter *step, Prompter *session) : session(session) { Prompter::setInstance(step); }
    ~PrompterSwap() { Prompter::setInstance(session); }
    Prompter *session;
};

} // namespace Walk
