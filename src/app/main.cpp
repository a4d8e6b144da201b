#include "app/Application.h"
#include "app/Unit1.h"
#include "platform/Fonts.h"

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8(kApplicationTitle));
    InstallQtTranslation(app);
    InstallFontSubstitutions();

    TForm1 Form1;
    Form1.show();
    return app.exec();
}
