#include "app/Application.h"
#include "app/Unit1.h"

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    SetUpApplication(app);

    TForm1 Form1;
    Form1.show();
    // cardcal FILE.kcrd opens the card file (Qt has taken its own options out).
    if (const QStringList arguments = QApplication::arguments(); arguments.size() > 1)
        Form1.OpenStartFile(arguments.at(1));
    return app.exec();
}
