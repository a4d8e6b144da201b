#pragma once

#include "card/DuplexLayout.h"
#include "card/SheetLayout.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// A small picture of a sheet: the page, its places, the ones a print fills white
// with their number and the others grey; places of a layout that cannot be
// printed are outlined in red.
class TSheetPicture : public QWidget
{
public:
    explicit TSheetPicture(QWidget* parent = nullptr);
    void SetPrint(const TSheetPrint& print, bool printable);
    QSize sizeHint() const override { return QSize(210, 297); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TSheetPrint print_;
    bool printable_ = true;
};

// "用紙の設定": the card stock (built-in or defined by the user, read from and written
// to stock files), the places a print fills, the printer's correction, cut marks
// and outlines. Works on a copy of the settings; Settings() gives the result once
// the dialog is accepted. OK stays disabled while the settings cannot be printed,
// and the message line says why.
class TPrintSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TPrintSettingsDialog(QWidget* parent = nullptr);

    void SetSettings(const TPrintSettings& settings);
    TPrintSettings Settings() const;
    // How the backs are printed: read from and shown in the backs' controls.
    void SetBackPrint(const TBackPrint& back);
    TBackPrint BackPrint() const;
    // Why the settings cannot be printed; empty when they can.
    QString Problem() const;

    // The "test page" button: prints the test page of the current settings.
    std::function<void(const TSheetPrint&)> OnTestPage;
    // Asks for a stock file name to write (save) or read; empty when cancelled.
    // Set by default to the program's own (not the system's) file dialog.
    std::function<QString(bool save)> AskStockFile;
    // Asks for the card file whose front is the back of every card; empty when
    // cancelled.
    std::function<QString()> AskBackFile;

    QComboBox* ComboBox_Stock = nullptr;
    QPushButton* Button_AddStock = nullptr;
    QPushButton* Button_DeleteStock = nullptr;
    QPushButton* Button_ReadStock = nullptr;
    QPushButton* Button_WriteStock = nullptr; // "書き出し..."
    QLineEdit* Edit_Name = nullptr;
    QComboBox* ComboBox_Page = nullptr; // A4, Letter, B5, custom: TPageKind's order
    QDoubleSpinBox* Edit_PageWidth = nullptr;
    QDoubleSpinBox* Edit_PageHeight = nullptr;
    QSpinBox* Edit_Columns = nullptr;
    QSpinBox* Edit_Rows = nullptr;
    QDoubleSpinBox* Edit_Left = nullptr;
    QDoubleSpinBox* Edit_Top = nullptr;
    QDoubleSpinBox* Edit_PitchX = nullptr;
    QDoubleSpinBox* Edit_PitchY = nullptr;
    QSpinBox* Edit_Start = nullptr;
    QSpinBox* Edit_Count = nullptr; // 0 shows "最後まで"
    QDoubleSpinBox* Edit_OffsetX = nullptr;
    QDoubleSpinBox* Edit_OffsetY = nullptr;
    QDoubleSpinBox* Edit_ScaleX = nullptr;
    QDoubleSpinBox* Edit_ScaleY = nullptr;
    QCheckBox* CheckBox_CutMarks = nullptr;
    QCheckBox* CheckBox_Outlines = nullptr;
    QComboBox* ComboBox_Turn = nullptr; // to the left, to the right
    QPushButton* Button_TestPage = nullptr;
    QComboBox* ComboBox_Duplex = nullptr; // long edge, short edge: TDuplex's order
    QDoubleSpinBox* Edit_BackOffsetX = nullptr;
    QDoubleSpinBox* Edit_BackOffsetY = nullptr;
    QLineEdit* Edit_BackFile = nullptr; // empty: the card's own back
    QPushButton* Button_BackFile = nullptr;
    TSheetPicture* SheetPicture = nullptr;
    QLabel* Label_Message = nullptr;
    QPushButton* Button_OK = nullptr;

private:
    void createControls();
    // The stock list: the built-in stock, then the user's.
    std::vector<TSheetLayout> Stocks() const;
    bool IsUserStock(int index) const;
    void FillStockList(int select);
    void StockChosen(int index);
    void AddStock();
    void DeleteStock();
    void ReadStock();
    void WriteStock();
    // Shows the settings in the controls and the other way round.
    void ShowSettings();
    void ReadControls();
    // Picture, message, ranges and buttons after a change.
    void Refresh();
    void SetNote(const QString& text, bool error);
    QString UniqueName(const QString& wanted) const;

    TPrintSettings settings_;
    int stock_ = 0; // index into Stocks()
    bool showing_ = false;
};
