#include "app/Unit1.h"

void TForm1::CalendarFormShow() {}

void TForm1::PaintBox_CalendarPaint(QPainter&, const QRect&) {}

void TForm1::PaintBox_CalendarDblClick() {}

void TForm1::PaintBox_CalendarMouseWheel(TShiftState, int, QPoint, bool&) {}

void TForm1::ComboBox_YearChange() {}

void TForm1::ComboBox_LangChange() {}

void TForm1::CheckBox_WeekNumChange() {}

void TForm1::CheckBox_JpnFiscalYearChange() {}
