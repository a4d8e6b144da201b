#include "card/CardCommands.h"

CardCommand::CardCommand(TMyCard& card, TMyCardItem* item, const QString& text)
    : QUndoCommand(text), card_(card), item_(item)
{
}

// ---- Adding and deleting -------------------------------------------------------------

ItemPresenceCommand::ItemPresenceCommand(TMyCard& card, TMyCardItem* item, bool added,
                                         const QString& text)
    : CardCommand(card, item, text), index_(card.IndexOf(item)), added_(added)
{
}

void ItemPresenceCommand::put()
{
    card_.Insert(index_, std::move(kept_));
}

void ItemPresenceCommand::take()
{
    kept_ = card_.Take(item_);
}

void ItemPresenceCommand::undo()
{
    added_ ? take() : put();
}

// The first redo of an added item finds it on the card already.
void ItemPresenceCommand::redo()
{
    if (added_) {
        if (kept_)
            put();
    } else {
        take();
    }
}

// ---- Stacking order ------------------------------------------------------------------------

ItemOrderCommand::ItemOrderCommand(TMyCard& card, TMyCardItem* item, int fromIndex,
                                   const QString& text)
    : CardCommand(card, item, text), from_(fromIndex), to_(card.IndexOf(item))
{
}

void ItemOrderCommand::undo()
{
    card_.MoveTo(item_, from_);
}

void ItemOrderCommand::redo()
{
    card_.MoveTo(item_, to_);
}

// ---- Rectangle --------------------------------------------------------------------------------

ItemBoundsCommand::ItemBoundsCommand(TMyCard& card, TMyCardItem* item, const TRect& before,
                                     const QString& text)
    : CardCommand(card, item, text), before_(before), after_(item->BoundsRect())
{
}

void ItemBoundsCommand::undo()
{
    item_->SetBoundsRect(before_);
}

void ItemBoundsCommand::redo()
{
    item_->SetBoundsRect(after_);
}

// ---- Properties -------------------------------------------------------------------------------

LabelState LabelState::Of(const TMyCardLabel& label)
{
    return {label.Caption(), label.Font, label.Alignment(), label.Layout(), label.Typesetting()};
}

void LabelState::ApplyTo(TMyCardLabel& label) const
{
    label.SetCaption(caption);
    label.SetFont(font);
    label.SetAlignment(alignment);
    label.SetLayout(layout);
    label.SetTypesetting(typesetting);
}

ShapeState ShapeState::Of(const TMyCardShape& shape)
{
    return {shape.Shape(), shape.Pen, shape.Brush};
}

void ShapeState::ApplyTo(TMyCardShape& shape) const
{
    shape.SetPen(pen);
    shape.SetBrush(brush);
    shape.SetShape(this->shape);
}

QrCodeState QrCodeState::Of(const TMyCardQrCode& code)
{
    return {code.Text(), code.Level(), code.Color(), code.QuietZone()};
}

void QrCodeState::ApplyTo(TMyCardQrCode& code) const
{
    // The text fitted when it was set, so setting it again cannot fail.
    code.SetCode(text, level);
    code.SetColor(color);
    code.SetQuietZone(quietZone);
    code.Changed();
}

PictureCommand::PictureCommand(TMyCard& card, TMyCardImage* item, const TPicture& before,
                               const QString& text)
    : CardCommand(card, item, text)
{
    before_.Assign(before);
    after_.Assign(item->Picture);
}

void PictureCommand::undo()
{
    static_cast<TMyCardImage*>(item_)->Picture.Assign(before_);
}

void PictureCommand::redo()
{
    static_cast<TMyCardImage*>(item_)->Picture.Assign(after_);
}
