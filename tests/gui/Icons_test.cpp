// The built-in icons: every size each icon holds, readable from the embedded images.
#include "help/Icons.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>

namespace {

TEST(Icons, BundlesHoldEverySizeAndTheAboutIconHasAlpha) {
  struct TCase {
    const char* Name;
    wxIconBundle Bundle;
    std::vector<int> Sizes;
    bool Alpha;
  };
  const TCase cases[] = {
      {"application", AppIconBundle(), {16, 32}, false},
      {"About", AboutIconBundle(), {16, 32, 48, 64, 72, 128}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A wrong count ends the test here, as the loop below uses one index for both the bundle and
    // Sizes.
    ASSERT_EQ(c.Bundle.GetIconCount(), c.Sizes.size());
    for (std::size_t i = 0; i < c.Sizes.size(); ++i) {
      // Sizes must follow the bundle's own order: for About, index 2 has to be the 48 by 48 icon.
      const wxIcon icon = c.Bundle.GetIconByIndex(i);
      ASSERT_TRUE(icon.IsOk());
      EXPECT_EQ(icon.GetSize(), wxSize(c.Sizes[i], c.Sizes[i]));
      // False leaves alpha unchecked; it does not demand that there be none.
      if (c.Alpha) {
        EXPECT_TRUE(wxBitmap(icon).HasAlpha());
      }
    }
  }
}

}  // namespace
