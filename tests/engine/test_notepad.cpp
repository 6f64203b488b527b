// The notepad: saving (with the replace of a note of the same day, owner and
// subject), the refusals, deleting a note together with its calendar line,
// the list of a user's notes, and the quick search matching its text as text.
#include "support/Builders.h"
#include "support/TestSupport.h"

#include "engine/calendar/CalendarMessages.h"
#include "engine/calendar/Notepad.h"
#include "engine/store/SchemaUpgrade.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class NotepadTest : public ::testing::Test {
protected:
    // Each test gets a fresh database file in its own temporary folder.
    void SetUp() override
    {
        db = testsupport::makeDatabase(tmp.file("Quorvanta.mdb"));
        // The second start gives Notepad its visibility and CalMsg its owner.
        ASSERT_TRUE(RunSchemaUpgrade(*db).ok);
        // Two people, so the owner is a real part of a note's key.
        wang = testsupport::addPerson(*db, "王芳");
        li = testsupport::addPerson(*db, "李明");
    }

    // Runs a count query and narrows the result to int.
    int count(const std::string& sql) { return static_cast<int>(db->scalarInt(sql)); }

    // "day|subject|text|type" of every stored note, in storage order.
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        // Each row joins day, owner id, subject, text and type with |. Rowid order shows where a
        // replaced note ends up.
        Statement q(*db, "select NDate, NUserId, NSubject, NMatter, NType from Notepad order by rowid");
        while (q.step()) out.push_back(q.text(0) + "|" + q.text(1) + "|" + q.text(2) + "|" + q.text(3) + "|" + q.text(4));
        return out;
    }

    // tmp is declared before db, so db is destroyed first and the database file is closed before
    // the folder goes.
    testsupport::TempFolder tmp;
    std::unique_ptr<Database> db;
    LoggedInUser wang, li;
};

TEST_F(NotepadTest, SavedNoteLoadsWithItsOwnerAndTrimmedSubject)
{
    // The subject is trimmed, but the text is stored exactly, leading space and newline included;
    // NotePrivate is stored as 私有.
    SaveNote(*db, "2024-03-05", wang.UserId, "  交电费 ", " 月底前\n交清 ", NotePrivate);
    EXPECT_EQ(rows(), std::vector<std::string>{"2024-03-05|" + wang.UserId + "|交电费| 月底前\n交清 |私有"});

    const auto note = LoadNote(*db, "2024-03-05", wang.UserId, "交电费");
    ASSERT_TRUE(note);
    // UserName is filled in on load from the owner; the stored row holds only the owner id.
    EXPECT_EQ(note->UserName, "王芳");
    EXPECT_EQ(note->NMatter, " 月底前\n交清 ");
    EXPECT_EQ(note->NType, NotePrivate);
    // Each part of the triple identifies the note.
    EXPECT_FALSE(LoadNote(*db, "2024-03-06", wang.UserId, "交电费"));
    EXPECT_FALSE(LoadNote(*db, "2024-03-05", li.UserId, "交电费"));
    EXPECT_FALSE(LoadNote(*db, "2024-03-05", wang.UserId, "***"));
}

TEST_F(NotepadTest, SavingTheSameDayOwnerAndSubjectReplacesTheNote)
{
    SaveNote(*db, "2024-03-05", wang.UserId, "交电费", "旧内容", NotePublic);
    SaveNote(*db, "2024-03-05", li.UserId, "交电费", "李的", NotePublic);
    SaveNote(*db, "2024-03-06", wang.UserId, "交电费", "第二天", NotePublic);
    // NoteExists trims the subject too, so the padded form finds the note.
    EXPECT_TRUE(NoteExists(*db, "2024-03-05", wang.UserId, " 交电费 "));
    EXPECT_FALSE(NoteExists(*db, "2024-03-05", wang.UserId, "交水费"));

    // Same day, owner and trimmed subject as the first note. The old row goes and the new one ends
    // last in rowid order, so the replace adds a new row rather than updating the old one in
    // place. li's note and wang's next-day note are untouched.
    SaveNote(*db, "2024-03-05", wang.UserId, " 交电费", "新内容", NotePrivate);
    EXPECT_EQ(rows(), (std::vector<std::string>{"2024-03-05|" + li.UserId + "|交电费|李的|公开",
                                                "2024-03-06|" + wang.UserId + "|交电费|第二天|公开",
                                                "2024-03-05|" + wang.UserId + "|交电费|新内容|私有"}));
    // Another subject is another note.
    SaveNote(*db, "2024-03-05", wang.UserId, "交水费", "水", NotePublic);
    // wang now has two notes on the first day with different subjects, plus one on the next day.
    EXPECT_EQ(count("select count(*) from Notepad where NUserId='" + wang.UserId + "'"), 3);
}

TEST_F(NotepadTest, MissingSubjectOrTextIsRefusedAndWritesNothing)
{
    struct Case {
        const char* subject;
        const char* text;
        NoteField missing;
        const char* message;
    };
    // Blank means empty or whitespace only; when both fields are blank, the subject is the one
    // reported.
    const Case cases[] = {
        {"", "内容", NoteField::Subject, NoteSubjectRequiredMessage},
        {" \t", "内容", NoteField::Subject, NoteSubjectRequiredMessage},
        {"", "", NoteField::Subject, NoteSubjectRequiredMessage},
        {"标题", "", NoteField::Text, NoteTextRequiredMessage},
        {"标题", " \r\n ", NoteField::Text, NoteTextRequiredMessage},
    };
    for (const auto& c : cases) {
        const NoteCheck check = CheckNote(c.subject, c.text);
        EXPECT_EQ(check.missing, c.missing) << c.subject << "/" << c.text;
        EXPECT_EQ(check.message, c.message);
        try {
            SaveNote(*db, "2024-03-05", wang.UserId, c.subject, c.text, NotePublic);
            ADD_FAILURE() << "saved " << c.subject << "/" << c.text;
        } catch (const Error& e) {
            // SaveNote refuses with an Error whose text is the same message CheckNote gives.
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(CheckNote("标题", "内容").missing, NoteField::None);
    // An impossible date is refused as well.
    EXPECT_THROW(SaveNote(*db, "2024-02-30", wang.UserId, "标题", "内容", NotePublic), Error);
    // None of the refused saves wrote a row.
    EXPECT_EQ(count("select count(*) from Notepad"), 0);
}

TEST_F(NotepadTest, DeleteRemovesTheNoteAndOnlyItsCalendarLine)
{
    // Same day and subject: wang's private note, li's public one, and an
    // amount line whose kind happens to read like the subject.
    SaveNote(*db, "2024-03-05", wang.UserId, "支出", "买菜", NotePrivate);
    SaveNote(*db, "2024-03-05", li.UserId, "支出", "李的", NotePublic);
    SaveNote(*db, "2024-03-06", wang.UserId, "支出", "另一天", NotePrivate);
    // An expense line for wang on the same day; its calendar line also has type 支出.
    db->exec("insert into consume_record(recordid,Rdate,Rmoney,Customer) values('XFH00000001','2024-03-05',100000,'" +
             wang.UserId + "')");
    RebuildCalendarMessages(*db, {{CalendarExpense, true}, {CalendarNotes, true}}, wang);
    // Three 支出 lines on that day: wang's private note, li's public note and the amount line.
    ASSERT_EQ(count("select count(*) from CalMsg where MDate='2024-03-05' and MType='支出'"), 3);

    // Returns how many notes were removed; the subject is trimmed before matching.
    EXPECT_EQ(DeleteNote(*db, "2024-03-05", wang.UserId, " 支出 "), 1);
    EXPECT_FALSE(LoadNote(*db, "2024-03-05", wang.UserId, "支出"));
    EXPECT_TRUE(LoadNote(*db, "2024-03-05", li.UserId, "支出"));
    EXPECT_TRUE(LoadNote(*db, "2024-03-06", wang.UserId, "支出"));
    // Only wang's note line goes. li's note line, the amount line (the one with an MValue) and the
    // next day's line all stay.
    EXPECT_EQ(count("select count(*) from CalMsg where MDate='2024-03-05' and UserId='" + wang.UserId + "'"), 0);
    EXPECT_EQ(count("select count(*) from CalMsg where MDate='2024-03-05' and UserId='" + li.UserId + "'"), 1);
    EXPECT_EQ(count("select count(*) from CalMsg where MDate='2024-03-05' and MValue is not null"), 1);
    EXPECT_EQ(count("select count(*) from CalMsg where MDate='2024-03-06'"), 1);
    // Nothing left to delete.
    EXPECT_EQ(DeleteNote(*db, "2024-03-05", wang.UserId, "支出"), 0);
}

TEST_F(NotepadTest, ListHoldsTheUsersNotesByDay)
{
    SaveNote(*db, "2024-05-01", wang.UserId, "五月", "a", NotePublic);
    SaveNote(*db, "2024-03-05", li.UserId, "李的", "b", NotePublic);
    SaveNote(*db, "2023-12-31", wang.UserId, "去年", "c", NotePrivate);
    SaveNote(*db, "2024-03-05", wang.UserId, "三月", "d", NotePublic);

    std::vector<std::string> listed;
    // Only wang's notes, private ones included, sorted by day across years, each with the owner's
    // name.
    for (const Note& n : ListNotes(*db, wang.UserId)) listed.push_back(n.NDate + " " + n.NSubject + " " + n.UserName);
    EXPECT_EQ(listed, (std::vector<std::string>{"2023-12-31 去年 王芳", "2024-03-05 三月 王芳", "2024-05-01 五月 王芳"}));
    // An id with no notes gives an empty list.
    EXPECT_TRUE(ListNotes(*db, "HRH99999999").empty());
}

TEST_F(NotepadTest, QuickSearchFindsItsTextAsTyped)
{
    const std::vector<Note> notes = {
        {"2024-01-01", "u", "100% 完成", "普通", NotePublic, ""},
        {"2024-01-02", "u", "file_name", "a*b", NotePublic, ""},
        {"2024-01-03", "u", "O'Brien", "说\"好\"", NotePublic, ""},
        {"2024-01-04", "u", "Shopping", "1000 元", NotePublic, ""},
        {"2024-01-05", "u", "filename", "abc", NotePublic, ""},
    };
    struct Case {
        const char* text;
        bool subjectsOnly;
        std::vector<int> found;   // indexes into notes
    };
    // The search text is matched literally, not as a pattern: % and _ match only themselves, so
    // le_ finds file_name but not filename, and quotes need no escaping. Matching ignores case, so
    // SHOP finds Shopping. subjectsOnly drops hits in the text, so 100 finds only note 0's subject
    // and not note 3's 1000. Blank text matches every note.
    const Case cases[] = {
        {"%", false, {0}},
        {"_", false, {1}},
        {"*", false, {1}},
        {"*", true, {}},
        {"'", false, {2}},
        {"\"", false, {2}},
        {"\"", true, {}},
        {"0%", false, {0}},
        {"100", false, {0, 3}},
        {"100", true, {0}},
        {"SHOP", false, {3}},
        {"le_", false, {1}},
        {"a*b", false, {1}},
        {"完成", true, {0}},
        {"  ", false, {0, 1, 2, 3, 4}},
        {"", true, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        std::vector<int> found;
        for (int i = 0; i < static_cast<int>(notes.size()); ++i)
            if (NoteMatchesSearch(notes[i], c.text, c.subjectsOnly)) found.push_back(i);
        EXPECT_EQ(found, c.found) << "[" << c.text << "] subjectsOnly=" << c.subjectsOnly;
    }
}

// A database made on this start: Notepad still lacks its visibility and
// CalMsg the owner of a line until the next start.
TEST(NotepadFirstStartTest, NotesWorkBeforeTheLaterColumnsExist)
{
    testsupport::TempFolder tmp;
    auto db = testsupport::makeDatabase(tmp.file("Quorvanta.mdb"));
    // Before the upgrade, the new database has no NType column.
    ASSERT_FALSE(db->hasColumn("Notepad", "NType"));
    const LoggedInUser me = testsupport::addPerson(*db, "王芳");
    SaveNote(*db, "2024-03-05", me.UserId, "交电费", "内容", NotePrivate);
    // Replacing a note works on this older layout too.
    SaveNote(*db, "2024-03-05", me.UserId, "交电费", "新内容", NotePrivate);
    const auto note = LoadNote(*db, "2024-03-05", me.UserId, "交电费");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->NMatter, "新内容");
    // Without the column, the type reads back empty.
    EXPECT_EQ(note->NType, "");
    EXPECT_EQ(ListNotes(*db, me.UserId).size(), 1u);
    // Only the notes source is rebuilt, giving one calendar line for the day.
    RebuildCalendarMessages(*db, {{CalendarNotes, true}}, me);
    ASSERT_EQ(db->scalarInt("select count(*) from CalMsg where MDate='2024-03-05'"), 1);
    // The delete also removes that calendar line, although CalMsg still lacks its owner column.
    EXPECT_EQ(DeleteNote(*db, "2024-03-05", me.UserId, "交电费"), 1);
    EXPECT_EQ(db->scalarInt("select count(*) from CalMsg where MDate='2024-03-05'"), 0);
}

} // namespace
