#pragma once

#include "card/QrCode.h"
#include "card/QrCodeVCard.h"
#include "dialogs/PropertyFormBase.h"
#include "platform/Types.h"

#include <QDialog>

#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TColorButton;

// The dialog's picture of the code as it will print.
class TQrCodePreview : public QWidget
{
    Q_OBJECT

public:
    explicit TQrCodePreview(QWidget* parent);
    void SetCode(std::optional<QrSymbol> symbol, TColor color, bool quietZone);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QrSymbol> symbol_;
    TColor color_ = clBlack;
    bool quietZone_ = true;
};

// Asks for a contact, the fields of a vCard; any of them may hold merge fields.
// What the dialog has no field for (another address, a birthday...) is kept from
// the contact it was filled with.
class TVCardForm : public QDialog
{
    Q_OBJECT

public:
    explicit TVCardForm(QWidget* parent);
    void SetContact(const VCardContact& contact);
    VCardContact Contact() const;

    QLineEdit* Edit_FamilyName;
    QLineEdit* Edit_GivenName;
    QLineEdit* Edit_FamilyNameReading;
    QLineEdit* Edit_GivenNameReading;
    QLineEdit* Edit_Organization;
    QLineEdit* Edit_Title;
    QLineEdit* Edit_Phone;
    QLineEdit* Edit_Mobile;
    QLineEdit* Edit_Fax;
    QLineEdit* Edit_Email;
    QLineEdit* Edit_Url;
    QLineEdit* Edit_Address;

private:
    VCardContact kept_;
};

// The dialog that edits one QR code item: its text, error correction level,
// module colour and quiet zone. As the other property dialogs, the caller copies
// the values in, shows it modally and copies them out after OK; every user change
// raises OnItemChange for a live preview. A text that does not fit a QR code at
// the chosen level is named in the dialog and OK stays disabled until it fits; a
// code whose modules print too small for phones to read is warned about.
class TQrCodePropertyForm : public TPropertyFormBase
{
    Q_OBJECT

public:
    explicit TQrCodePropertyForm(QWidget* parent = nullptr);

    void SetItemText(const std::string& text);
    std::string GetItemText() const;
    void SetItemLevel(QrLevel level);
    QrLevel GetItemLevel() const;
    void SetItemColor(TColor color);
    TColor GetItemColor() const;
    void SetItemQuietZone(bool on);
    bool GetItemQuietZone() const;
    // The side of the code's square as it prints, in 0.01 mm; 0 while unknown.
    void SetItemSide(int32_t side);
    // True when the text fits a QR code at the chosen level.
    bool Fits() const { return symbol_.has_value(); }

    // How "連絡先から作成" asks for the contact, filled with the code's present
    // vCard: nothing when cancelled. Tests replace it.
    std::function<std::optional<VCardContact>(QWidget* parent, const VCardContact& present)>
        AskContact;

    QLabel* Label_Text;
    QPlainTextEdit* Memo_Text;
    QPushButton* Button_VCard;
    QLabel* Label_Level;
    QComboBox* ComboBox_Level;
    QLabel* Label_Color;
    TColorButton* ColorButton_Color;
    QCheckBox* CheckBox_QuietZone;
    TQrCodePreview* PaintBox_Preview;
    QLabel* Label_Status;
    QLabel* Label_Density; // the warning of modules too small to read
    QPushButton* Button_Ok;
    QPushButton* Button_Cancel;

protected:
    void FormShow() override;

private:
    void Changed();
    void Button_VCardClick();
    void Refresh();

    std::optional<QrSymbol> symbol_;
    int32_t side_ = 0;
};
