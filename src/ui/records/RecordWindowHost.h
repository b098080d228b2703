#pragma once

class ColourResultPanel;
class QString;

// What the record page asks of the window around it: its notices, the measurement-operations
// page's absorbance switch, the colour panel and the library commands.
class RecordWindowHost
{
public:
    virtual ~RecordWindowHost();

    // A transient notice over the window.
    virtual void showNotice(const QString &text, int ms) = 0;
    // The measurement-operations page shows percentages as absorbance ("吸光度" checked); false
    // without such a page.
    virtual bool absorbanceDisplayed() const;
    // The colour panel the current record's colour is shown on; none (nothing computed or shown)
    // without a window.
    virtual ColourResultPanel &colourResultPanel();
    // The window's library commands; both take the current record from the record page. Until
    // a window brings them they tell the operator that they are not available.
    virtual void addToDatabase();
    virtual bool librarySearch();
};
