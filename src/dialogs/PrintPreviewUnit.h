#pragma once

#include "platform/Metafile.h"

#include <QDialog>

class QPushButton;
class QStatusBar;
class QWidget;

// The largest A4-shaped (210 : 297) rectangle that fits in client, centred. Integer
// arithmetic with truncating division, so the screen, the preview and the calendar
// page put the page on the same pixels.
TRect FitA4Page(const TRect& client);

// The card sheet as it will be printed, shown before the print dialog. OK goes on
// to print, Cancel (or Escape) ends the print command.
class TPrintPreviewForm : public QDialog
{
    Q_OBJECT

public:
    explicit TPrintPreviewForm(QWidget* parent = nullptr);
    ~TPrintPreviewForm() override;

    QWidget* PaintBox1 = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* Button1 = nullptr; // OK
    QPushButton* Button2 = nullptr; // Cancel
    QStatusBar* StatusBar1 = nullptr;

    // The page to show. Not owned: the caller keeps it alive while the window is
    // shown and sets it back to nullptr afterwards.
    const TEnhMetaFile* Metafile = nullptr;

    // Paint handler of PaintBox1: the A4 page fitted into the box, white, with the
    // metafile played into it and a focus frame around it.
    void PaintBox1Paint();

protected:
    void showEvent(QShowEvent* event) override;

private:
    class TPaintBox;
};
