#include "app/Application.h"
#include "app/Unit1.h"

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    SetUpApplication(app);

    TForm1 Form1;
    Form1.show();
    return app.exec();
}
