// The small parts of the package download: captions, slots, texts.
#include <gtest/gtest.h>

#include "core/language_text.h"
#include "core/main_thread.h"
#include "core/settings.h"
#include "drivers/download_slots.h"
#include "drivers/download_texts.h"
#include "drivers/progress_caption.h"

namespace tav {
namespace {

// Up to and including 1048576 bytes the caption is whole kilobytes rounded down: 1023 bytes gives
// 0 KB and 1048575 gives 1023 KB. One byte more switches to megabytes with two decimals,
// right-aligned in eight characters. For example, 15*1048576+524288 = 16252928 bytes is 15.5 MB,
// shown as "   15.50 MB".
TEST(ProgressCaptionTest, KilobytesUpToOneMegabyteThenMegabytesEightWide) {
  EXPECT_EQ(ProgressCaption(0), "0 KB");
  EXPECT_EQ(ProgressCaption(1023), "0 KB");
  EXPECT_EQ(ProgressCaption(1048575), "1023 KB");
  EXPECT_EQ(ProgressCaption(1048576), "1024 KB");
  EXPECT_EQ(ProgressCaption(1048577), "    1.00 MB");
  EXPECT_EQ(ProgressCaption(15 * 1048576 + 524288), "   15.50 MB");
  EXPECT_EQ(ProgressCaption(268435456), "  256.00 MB");
}

// After Reset with no setting loaded the limit is 3. The fourth TryTake fails, and one Release
// frees exactly one slot for the next take.
TEST(DownloadSlotsTest, ThreeUntilTheSettingIsLoaded) {
  DownloadSlots::Reset();
  EXPECT_EQ(DownloadSlots::Limit(), 3);
  EXPECT_TRUE(DownloadSlots::TryTake());
  EXPECT_TRUE(DownloadSlots::TryTake());
  EXPECT_TRUE(DownloadSlots::TryTake());
  EXPECT_FALSE(DownloadSlots::TryTake());
  EXPECT_EQ(DownloadSlots::ActiveCount(), 3);
  DownloadSlots::Release();
  EXPECT_TRUE(DownloadSlots::TryTake());
  DownloadSlots::Reset();
  EXPECT_EQ(DownloadSlots::ActiveCount(), 0);
}

// An n_downloads of 0 leaves the previously loaded limit of 5 in place. The test puts n_downloads
// back to 3 and resets, so later tests start from the default.
TEST(DownloadSlotsTest, TheLimitComesFromNDownloads) {
  DownloadSlots::Reset();
  GetRunningSettings().n_downloads = 5;
  DownloadSlots::LoadLimit();
  EXPECT_EQ(DownloadSlots::Limit(), 5);
  GetRunningSettings().n_downloads = 0;
  DownloadSlots::LoadLimit();
  EXPECT_EQ(DownloadSlots::Limit(), 5);
  GetRunningSettings().n_downloads = 3;
  DownloadSlots::Reset();
}

// Release on zero active slots does not go negative.
TEST(DownloadSlotsTest, ReleasingMoreThanWasTakenStaysAtZero) {
  DownloadSlots::Reset();
  DownloadSlots::Release();
  EXPECT_EQ(DownloadSlots::ActiveCount(), 0);
}

// The plugged-in lookup gets the section, the key and the English default. Returning "section/key"
// shows which keys each text asks for, and an empty lookup brings the defaults back.
TEST(DownloadTextsTest, EnglishDefaultsUntilALookupIsPluggedIn) {
  EXPECT_EQ(PreparingText(), "Preparing");
  EXPECT_EQ(QueuedText(), "Queued");
  SetLanguageLookup([](std::string_view section, std::string_view key, std::string_view) {
    return std::string(section) + "/" + std::string(key);
  });
  EXPECT_EQ(PreparingText(), "Engine/SubStatusPreparing");
  EXPECT_EQ(QueuedText(), "Engine/StatusQueued");
  SetLanguageLookup({});
  EXPECT_EQ(QueuedText(), "Queued");
}

}  // namespace
}  // namespace tav
