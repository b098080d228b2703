#pragma once

#include <QDialog>

// The About box: logo, version with build date and the legal notice. Run
// modally with no parent; it deletes itself on close.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);

    // The compiler's date text ("Jan  5 2026", day padded to two places)
    // written with single spaces ("Jan 5 2026"); a text of another form comes
    // back trimmed and unchanged otherwise.
    static QString buildDateText(const char *compilerDate);
    // The build date of this program in that form.
    static QString buildDate();
    // "V8.2.0.4 - " and the build date.
    static QString versionText();

private:
    void initUi();
};
