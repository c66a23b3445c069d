/*
 * Checks the text format of the levels from the parser up to the running game. Some tests hand a
 * text straight to levelfile::parse() or convert() and look at the result or the error message.
 * Others place the text in a build list through FileGame, load it as a scene and inspect the
 * objects and static fields it leaves behind. The last ones read the game's own scene files and
 * play through its levels to see which scene follows a win.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "LevelGame.h"
#include "engine/SceneLoader.h"
#include "input/CameraController.h"
#include "level/GamePole.h"
#include "level/LevelFile.h"
#include "level/block.h"
#include "level/block_finish.h"
#include "level/kit.h"
#include "level/level_reward.h"
#include "names/StoredKeys.h"

using gametest::Game;

namespace {

// A small level in the game's own format, loaded through the build list as
// the game loads its levels.
struct FileGame : Game {
    // The load is not checked here: a refused text leaves another scene running. Tests that expect
    // a level therefore first assert the scene's name and print lastLoadError().
    explicit FileGame(const std::string& text)
    {
        platform.addFile("build.json", R"({"scenes": [{"name": "Start", "file": "empty.json"},
            {"name": "Menu", "file": "empty.json"}, {"name": "Menu_levels", "file": "empty.json"},
            {"name": "Menu_Settings", "file": "empty.json"}, {"name": "Menu_Rating", "file": "empty.json"},
            {"name": "Spare", "file": "empty.json"}, {"name": "Level_1", "file": "levels/test.lvl"},
            {"name": "Finish", "file": "empty.json"}], "sounds": "sounds.json"})");
        platform.addFile("empty.json", R"({"objects": []})");
        platform.addFile("levels/test.lvl", text);
        // Scenes count from zero, so Level_1, the seventh entry of the list above, is scene 6. The
        // stored first level and the loadScene() call below must both agree with that place.
        store.set(keys::levelFirst, 6);
        store.set(keys::level, 6);
        start();
        runtime->loadScene(6);
        tick();
    }
};

// The rows count from 0 at the bottom and the columns from 1 at the left, so the finish is row 4
// and the `3` stands at row 1, column 4. Objects are named by kind, row and column: B1_4 is that
// block, S3_5 the upper star, K2_2 the `+`. The field holds two stars, just enough for its target.
const char* kSmall = R"(# a comment
idea    a test level
target  2
colour  4   # a comment after a setting
multi   yes
reward  stars 2 saves 1

|=========|
|#   *   #|  text after the bar is a comment
|a+     B#|
|#  3 *  #|
|#       #|
)";

// Reads a whole file from the real scenes directory. A file that cannot be opened gives an empty
// text and no error at this point.
std::string readScene(const std::string& file)
{
    std::ifstream in(std::string(TIVORRA_SCENES_DIR) + "/" + file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(LevelFile, ASmallFileBecomesTheFurnitureAndItsLayout)
{
    FileGame g(kSmall);
    ASSERT_EQ(g.runtime->sceneName(), "Level_1") << g.runtime->lastLoadError();
    EXPECT_EQ(GamePole::star_level_max, 2);
    EXPECT_EQ(GamePole::block_color, 4);
    EXPECT_TRUE(GamePole::block_multi);
    EXPECT_EQ(block_finish::level_ymax, 4.0f) << "the finish row: four rows above the bottom";
    EXPECT_EQ(g.behaviour<CameraController>("Camera").cam_max, 4.0f) << "the view climbs to the finish";
    // The text names none of these objects; each level must get them all the same.
    for (const char* furniture :
         {"Ball", "Title", "GateLeft", "GateRight", "StarSave", "InfPanel", "SaveLeft", "SaveRight"}) {
        EXPECT_NE(g.runtime->find(furniture), nullptr) << furniture;
    }

    // Row 2 from the bottom, column 1: a block drifting on with the ball.
    struct BlockCase {
        // The name holds row and column, and the place follows from them: y is the row, x is
        // (column - 5) * 0.5, which puts column 5 on the centre line.
        const char* name;
        float x;
        float y;
        int touches;
        bool outAnd;
        bool outInv;
    };
    // A `#` needs 0 touches, meaning it never breaks, and a digit gives the number itself. Letters
    // give it by their order, a lower-case one setting out_and and a capital out_inv: the `B` in
    // column 8 takes 2 touches, sets out_inv and stands at (8 - 5) * 0.5 = 1.5.
    for (const BlockCase& c :
         {BlockCase{"B0_1", -2.0f, 0.0f, 0, false, false}, BlockCase{"B2_1", -2.0f, 2.0f, 1, true, false},
          BlockCase{"B2_8", 1.5f, 2.0f, 2, false, true}, BlockCase{"B1_4", -0.5f, 1.0f, 3, false, false}}) {
        SCOPED_TRACE(c.name);
        const engine::Object& o = g.obj(c.name);
        EXPECT_EQ(o.tag(), "block");
        EXPECT_EQ(o.position().x, c.x);
        EXPECT_EQ(o.position().y, c.y);
        const block& b = g.behaviour<block>(c.name);
        EXPECT_EQ(b.bell_destroy, c.touches);
        EXPECT_EQ(b.out_and, c.outAnd);
        EXPECT_EQ(b.out_inv, c.outInv);
    }
    EXPECT_EQ(g.obj("S3_5").tag(), "star");
    EXPECT_EQ(g.obj("S3_5").position().y, 3.0f);
    EXPECT_EQ(g.obj("S1_6").position().x, 0.5f);
    EXPECT_EQ(g.obj("K2_2").tag(), "kit");
    EXPECT_FALSE(g.behaviour<kit>("K2_2").kit_save) << "a pickup, not a save effect";
    EXPECT_TRUE(g.obj("K2_2").shapeEnabled());

    // `saves` ends up in reward_kit and `stars` in reward_star.
    const level_reward& r = g.behaviour<level_reward>("Reward");
    EXPECT_EQ(r.reward_kit, 1);
    EXPECT_EQ(r.reward_star, 2);
}

TEST(LevelFile, ARewardShowsOnlyTheKindsItGrantsAndNoRewardNoObject)
{
    // Close to the smallest field that is accepted: the finish, a row with one star for the target
    // of 1, and a bottom row with a wall on each side of the free centre.
    const std::string noReward = "target 1\ncolour 0\n|=========|\n|#   *   #|\n|#       #|\n";
    FileGame none(noReward);
    ASSERT_EQ(none.runtime->sceneName(), "Level_1") << none.runtime->lastLoadError();
    EXPECT_EQ(none.runtime->find("Reward"), nullptr);
    EXPECT_FALSE(GamePole::block_multi) << "multi defaults to no";

    FileGame stars("target 1\ncolour 0\nreward stars 3\n|=========|\n|#   *   #|\n|#       #|\n");
    ASSERT_EQ(stars.runtime->sceneName(), "Level_1") << stars.runtime->lastLoadError();
    EXPECT_NE(stars.runtime->find("RewardStar"), nullptr);
    EXPECT_EQ(stars.runtime->find("RewardKit"), nullptr);
}

// A text with one mistake and the message it must raise. Lines count from 1 over the whole file,
// columns from 1 inside the bars.
struct BrokenCase {
    const char* what;
    const char* text;
    const char* error; // the whole message
};

void PrintTo(const BrokenCase& c, std::ostream* os)
{
    *os << c.what;
}

class LevelFileBroken : public testing::TestWithParam<BrokenCase> {};

TEST_P(LevelFileBroken, IsRefusedWithTheFileAndLine)
{
    const BrokenCase& c = GetParam();
    try {
        (void)levelfile::convert("levels/07.lvl", c.text);
        // FAIL() reports and returns without throwing by default, so the catch below does not
        // swallow it. An exception of another type passes the catch and fails the test too.
        FAIL() << "accepted";
    } catch (const engine::SceneError& e) {
        EXPECT_EQ(std::string(e.what()), c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Level, LevelFileBroken,
    testing::Values(
        BrokenCase{"four touches", "target 1\ncolour 1\n|=========|\n|#  4 *  #|\n|#       #|\n",
                   "levels/07.lvl:4: column 4: a block breaks after 1 to 3 touches, not 4 (the game draws it "
                   "invisible)"},
        BrokenCase{"zero touches", "target 1\ncolour 1\n|=========|\n|#  0 *  #|\n|#       #|\n",
                   "levels/07.lvl:4: column 4: a block that never breaks is `#`"},
        BrokenCase{"unknown mark", "target 1\ncolour 1\n|=========|\n|#  ? *  #|\n|#       #|\n",
                   "levels/07.lvl:4: column 4: unknown mark '?' (known: # 1 2 3 a b c A B C * + and space)"},
        BrokenCase{"short row", "target 1\ncolour 1\n|=========|\n|#  *  #|\n|#       #|\n",
                   "levels/07.lvl:4: a row is 9 columns between two bars, like `|#   *   #|`"},
        BrokenCase{"no closing bar", "target 1\ncolour 1\n|=========|\n|#   *   #\n|#       #|\n",
                   "levels/07.lvl:4: a row is 9 columns between two bars, like `|#   *   #|`"},
        BrokenCase{"colour 8", "target 1\ncolour 8\n|=========|\n|#   *   #|\n|#       #|\n",
                   "levels/07.lvl:2: `colour` takes a whole number from 0 to 7, got \"8\""},
        BrokenCase{"target 0", "target 0\ncolour 1\n|=========|\n|#   *   #|\n|#       #|\n",
                   "levels/07.lvl:1: `target` takes a whole number from 1 to 9000, got \"0\""},
        BrokenCase{"target above the stars", "\ntarget 3\ncolour 1\n|=========|\n|#   *   #|\n|#  *    #|\n",
                   "levels/07.lvl:2: target 3 but the field holds only 2 stars: the level could never be won"},
        BrokenCase{"no target", "colour 1\n|=========|\n|#   *   #|\n|#       #|\n",
                   "levels/07.lvl:4: no `target` line: say how many stars win the level, like `target 3`"},
        BrokenCase{"target twice", "target 1\ntarget 1\ncolour 1\n|=========|\n|#   *   #|\n|#       #|\n",
                   "levels/07.lvl:2: `target` is given twice (first on line 1)"},
        BrokenCase{"multi maybe", "target 1\ncolour 1\nmulti maybe\n|=========|\n|#   *   #|\n|#       #|\n",
                   "levels/07.lvl:3: `multi` takes yes or no, got \"maybe\""},
        BrokenCase{"reward too big", "target 1\ncolour 1\nreward saves 10\n|=========|\n|#   *   #|\n|#       #|\n",
                   "levels/07.lvl:3: `reward saves` takes a whole number from 0 to 9, got \"10\""},
        BrokenCase{"reward of hats", "target 1\ncolour 1\nreward hats 1\n|=========|\n|#   *   #|\n|#       #|\n",
                   "levels/07.lvl:3: `reward` reads like `reward saves 1 stars 2`, got \"hats\""},
        BrokenCase{"unknown setting", "target 1\ncolour 1\nspeed 5\n|=========|\n|#   *   #|\n|#       #|\n",
                   "levels/07.lvl:3: unknown setting `speed` (known: target, colour, multi, reward, idea)"},
        BrokenCase{"setting below the field", "target 1\n|=========|\n|#   *   #|\n|#       #|\ncolour 1\n",
                   "levels/07.lvl:5: `colour`: settings come before the field"},
        BrokenCase{"no finish on top", "target 1\ncolour 1\n|#   *   #|\n|#       #|\n",
                   "levels/07.lvl:3: the top row is the finish: `|=========|`"},
        BrokenCase{"a second finish", "target 1\ncolour 1\n|=========|\n|=========|\n|#   *   #|\n|#       #|\n",
                   "levels/07.lvl:4: column 1: `=` belongs to the finish row on top"},
        BrokenCase{"no field", "target 1\ncolour 1\n",
                   "levels/07.lvl:2: no field: draw it between bars, the finish row `|=========|` on top"},
        BrokenCase{"only the finish", "target 1\ncolour 1\n|=========|\n",
                   "levels/07.lvl:3: the field needs rows below the finish"},
        BrokenCase{"start on a block", "target 1\ncolour 1\n|=========|\n|#   *   #|\n|#   #   #|\n",
                   "levels/07.lvl:5: the centre of the bottom row must stay empty: the ball starts there"},
        BrokenCase{"start with one wall", "target 1\ncolour 1\n|=========|\n|#   *   #|\n|#        |\n",
                   "levels/07.lvl:5: the bottom row needs a block on each side of the centre: the ball starts there"}),
    gametest::caseName<BrokenCase>);

// The refusal must not stop the game: the menu is loaded in place of the level, and the reason
// goes to the log with the level's file, line and column.
TEST(LevelFile, ABrokenLevelInTheBuildListIsRefusedAndTheMenuLoads)
{
    FileGame g("target 1\ncolour 1\n|=========|\n|#  5 *  #|\n|#       #|\n");
    EXPECT_EQ(g.runtime->sceneName(), "Menu");
    // An ASSERT, since back() on an empty log would be undefined behaviour.
    ASSERT_FALSE(g.platform.logLines().empty());
    EXPECT_NE(g.platform.logLines().back().find("levels/test.lvl:4: column 4"), std::string::npos)
        << g.platform.logLines().back();
}

TEST(LevelFile, WindowsLineEndsAndBlankLinesReadAsPlainOnes)
{
    // The carriage return stands behind every sort of line here: settings, blank lines, the finish
    // and the rows.
    FileGame g("target 1\r\n\r\ncolour 2\r\n|=========|\r\n\r\n|#   *   #|\r\n|#       #|\r\n");
    ASSERT_EQ(g.runtime->sceneName(), "Level_1") << g.runtime->lastLoadError();
    EXPECT_EQ(g.obj("S1_5").position().y, 1.0f) << "a blank line inside the field is no row";
}

// Form feeds, vertical tabs and other blanks of a hand-edited file read as
// spaces: a line of only those is blank, between words they part words.
TEST(LevelFile, EveryKindOfBlankReadsAsASpace)
{
    const std::string field = "|=========|\n|#   *   #|\n|#       #|\n";
    for (const char* blank : {"\f", "\v", "\r", "\t", " \f\v\t "}) {
        SCOPED_TRACE(testing::PrintToString(std::string(blank)));
        const std::string b = blank;
        // Each blank is tried alone on a line, between a setting and its value, after a value and
        // before a setting. `colour` always has a vertical tab before its 2, so two kinds are
        // mixed in most rounds.
        const std::string text = b + "\n" + "target" + b + "1" + b + "\n" + b + "colour\v2\n" + b + "\n" + field;
        const levelfile::Level level = levelfile::parse("levels/07.lvl", text);
        EXPECT_EQ(level.target, 1);
        EXPECT_EQ(level.colour, 2);
        // Three marks in the star's row and two in the bottom row; the finish row adds no cells.
        EXPECT_EQ(level.cells.size(), 5u);
    }
    // A blank-only line below the field is blank too, not a setting.
    EXPECT_NO_THROW((void)levelfile::parse("levels/07.lvl", "target 1\ncolour 1\n" + field + "\f\n\v\n"));
}

TEST(LevelFile, CountsForTheLevelTable)
{
    // Gaps: runs of rows below the finish with no block on one side of the
    // centre column; a block in the centre column walls neither side.
    const levelfile::Level l = levelfile::parse("t.lvl", R"(target 1
colour 1
|=========|
|#   *   #|
|    #   #|
|    #   #|
|#       2|
|#        |
|#   +   a|
|#       #|
)");
    // Seven rows lie below the finish, numbered 0 to 6.
    EXPECT_EQ(l.finish, 7);
    // Rows 5 and 4 have nothing left of the centre and form one run together; row 2 has nothing on
    // the right and is the second.
    EXPECT_EQ(l.gaps(), 2);
    // The `2` and the `a`; a `#` never breaks and is not counted.
    EXPECT_EQ(l.breakable(), 2);
    EXPECT_EQ(l.count(levelfile::Cell::Kind::Star), 1);
    EXPECT_EQ(l.count(levelfile::Cell::Kind::Kit), 1);
}

// Guards the order of the real build list, since other code and these tests reach a level by its
// place: level n is scene 5 + n, so level 1 is scene 6 and level 30 is scene 35.
TEST(LevelScenes, ThirtyLevelFilesAtSixToThirtyFiveAndTheFinishAtThirtySix)
{
    const nlohmann::json scenes = nlohmann::json::parse(readScene("build.json"))["scenes"];
    ASSERT_EQ(scenes.size(), 37u);
    for (int n = 1; n <= 30; ++n) {
        const nlohmann::json& e = scenes[static_cast<std::size_t>(5 + n)];
        EXPECT_EQ(e["name"], "Level_" + std::to_string(n));
        const std::string file = e["file"];
        EXPECT_EQ(file.substr(file.size() - 4), ".lvl") << file;
        // Parsing applies the format's own checks to each real level, so a broken one fails here
        // under its file name.
        EXPECT_NO_THROW((void)levelfile::parse(file, readScene(file))) << file;
    }
    EXPECT_EQ(scenes[36]["name"], "Finish");
}

namespace {

// The game's own levels under the real build list, entered as Play enters them.
struct RealLevels : Game {
    // Adds no files of its own, unlike FileGame. The keys are stored before start(), and the two
    // ticks let the start-up finish before a test enters a level.
    RealLevels()
    {
        store.set(keys::levelFirst, 6);
        store.set(keys::level, 6);
        store.set(keys::levelOpen, 30);
        start();
        tick(2);
    }
    // Takes a level number from 1 to 30 and keeps the stored level and the loaded scene on the
    // same index: level 14 is 19 in both.
    void enter(int n)
    {
        store.set(keys::level, 5 + n);
        runtime->loadScene(5 + n);
        tick();
    }
    void win()
    {
        // Sends just the star contacts still missing, for example 8 when 2 of 10 are counted. The
        // loop starts from a copy of the counter, so a contact that raises the counter does not
        // shorten it.
        for (int i = bell::star_n_all; i < GamePole::star_level_max; ++i) {
            obj("Ball").find<bell>()->onContact(obj("GamePole"), "star");
        }
    }
};

// The level played, the value stored under ratingN before it, and the name of the scene that must
// follow the win.
struct ExitCase {
    const char* what;
    int level;
    int rating;
    const char* next;
};

void PrintTo(const ExitCase& c, std::ostream* os)
{
    *os << c.what;
}

class RealLevelExit : public testing::TestWithParam<ExitCase> {};

} // namespace

TEST_P(RealLevelExit, AWinLeadsWhereTheRatingRulesSay)
{
    const ExitCase& c = GetParam();
    RealLevels g;
    // Stored after the start-up has run and before the level is entered, so the start-up cannot
    // replace the value.
    g.store.set(keys::ratingN, c.rating);
    g.enter(c.level);
    // A refused level would leave another scene running and make the waits below fail for a
    // misleading reason, so the index is checked first.
    ASSERT_EQ(g.runtime->sceneIndex(), 5 + c.level) << g.runtime->lastLoadError();
    // The star contacts are sent only when the gates are in and play has started.
    ASSERT_TRUE(g.tickUntil([] { return !Bort::bort_lock && Text_Level::Level_start; }, 400));
    g.win();
    EXPECT_TRUE(g.tickUntil([&] { return g.runtime->sceneName() == c.next; }, 400)) << g.runtime->sceneName();
}

// The two levels react to opposite values: after level 14 the rating menu comes at 0 and is passed
// over at 1, while after level 30 it comes at 1, and 0 leads on to the finish.
INSTANTIATE_TEST_SUITE_P(Level, RealLevelExit,
                         testing::Values(ExitCase{"level 14 never asked", 14, 0, "Menu_Rating"},
                                         ExitCase{"level 14 asked once", 14, 1, "Level_15"},
                                         ExitCase{"level 30 asked once", 30, 1, "Menu_Rating"},
                                         ExitCase{"level 30 never asked", 30, 0, "Finish"}),
                         gametest::caseName<ExitCase>);
