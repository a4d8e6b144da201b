#include "app/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Settings follow XDG_CONFIG_HOME, so a user's configuration (and each test
// program's own folder) is where the program reads and writes them.
TEST(Settings, AreKeptInTheUsersConfigurationFolder)
{
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    const QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());

    EXPECT_EQ(Settings::ConfigFolder(), QDir(home.path()).filePath("cardcal"));
    EXPECT_EQ(Settings::Value("Test/Answer", 7).toInt(), 7);
    Settings::SetValue("Test/Answer", 42);
    EXPECT_EQ(Settings::Value("Test/Answer").toInt(), 42);
    EXPECT_TRUE(QFile::exists(QDir(home.path()).filePath("cardcal/cardcal.conf")));
    Settings::Remove("Test/Answer");
    EXPECT_FALSE(Settings::Value("Test/Answer").isValid());

    qputenv("XDG_CONFIG_HOME", before);
}
