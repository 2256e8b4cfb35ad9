#include "platform/gtk_file_dialogs.hpp"

#include <gtest/gtest.h>

#include <fnmatch.h>

namespace plantora::platform {
namespace {

// GTK 3 compares patterns case by case; the filters must still show "plan.JPG".
TEST(GtkFilterPattern, MatchesAnyCase) {
  EXPECT_EQ(gtk_filter_pattern("jpg"), "*.[jJ][pP][gG]");
  EXPECT_EQ(gtk_filter_pattern("*"), "*");
  EXPECT_EQ(gtk_filter_pattern("tar.gz2"), "*.[tT][aA][rR].[gG][zZ]2");
  for (const char* name : {"plan.JPG", "plan.jpg", "a.Jpg"}) {
    EXPECT_EQ(fnmatch(gtk_filter_pattern("jpg").c_str(), name, 0), 0) << name;
  }
  EXPECT_NE(fnmatch(gtk_filter_pattern("jpg").c_str(), "plan.jpeg", 0), 0);
}

} // namespace
} // namespace plantora::platform
