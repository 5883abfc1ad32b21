// Class names that two modules define: the module loaded last gives the class.
#include <gtest/gtest.h>

#include "ZirvoUtils/ListView.h"
#include "ZirvoUtils/widgets/KitFixture.h"
#include "auxiliary/ZirvoUtils/ListViewBackup.h"

TEST_F(KitTest, TheListViewNameGivesTheLastLoadedList) {
    EXPECT_EQ(zirvo::findClass("ListView"), zirvo::ListView::classOf())
        << "the library entry loads the first list";
    zirvo::ListViewBackup::load();
    EXPECT_EQ(zirvo::findClass("ListView"), zirvo::ListViewBackup::ListView::classOf());
    EXPECT_EQ(zirvo::ListViewBackup::ListView::create({.viewableHeight = 100})->className(),
              "ListView");
    EXPECT_EQ(zirvo::ListView::create({.viewableHeight = 100})->className(), "ListView");
    EXPECT_NE(zirvo::ListView::classOf(), zirvo::ListViewBackup::ListView::classOf());
    // A new run of the library entry loads the first one again.
    start({});
    EXPECT_EQ(zirvo::findClass("ListView"), zirvo::ListView::classOf());
}
