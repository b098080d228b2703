#pragma once

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QString>

class QResizeEvent;

// The label that shows the hyperspectral map, always at its own size; its height follows its width
// by the aspect ratio of the last map made (process-wide, as every preview shows the same scan).
class WidgetGrayPreview : public QLabel
{
    Q_OBJECT
public:
    explicit WidgetGrayPreview(const QImage &image, QWidget *parent = nullptr);

    // The image shown, scaled to the label (a 5 × 5 image of the cleared colour after a clear).
    QImage image() const { return shown; }
    // The path of the last image save; empty after a cancel.
    QString filePath() const { return path; }

    // Grid columns / grid rows of the last map made; 1.0 at start.
    static double mapAspectRatio();
    static void setMapAspectRatio(double ratio);

public Q_SLOTS:
    // Shows the image scaled to the label's size.
    void setbackground(QImage image);
    // An empty label over a black background; the kept image becomes 5 × 5 of the colour.
    void clearBackground(QColor colour);
    // Asks for a file and writes the image in the format of its suffix; false after a cancel or
    // when the file could not be written (the cause in *error when given).
    bool saveBackground(QString *error = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showScaled();

    // The map as built, so every resize scales from it rather than from an earlier scaled copy.
    QImage source;
    QImage shown;
    QString path;
};
