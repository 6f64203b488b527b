// The notepad: dated notes of the household's users (table Notepad).
//
// A note has a day "yyyy-mm-dd" (NDate), an owner (NUserId, a UserDoc.userid),
// a subject (NSubject), a free text (NMatter) and a visibility (NType, "公开"
// public or "私有" private). The triple day, owner, subject identifies a note;
// the table has no other key. Public notes reach every user's calendar,
// private ones only their owner's (CalendarMessages.h).
//
// Contract:
//  - A user writes only notes of his own: saving and deleting take the
//    logged-in user as the owner, whatever note a window shows.
//  - Subjects are stored trimmed; a subject or a text that is blank after
//    trimming is refused with the user's message.
//  - Saving replaces a note of the same day, owner and subject (delete and
//    insert in one transaction), so the triple stays unique; asking before
//    replacing is the window's part (NoteExists).
//  - Deleting a note also removes its line from the calendar cache CalMsg at
//    once, in the same transaction.
//  - The quick search matches the searched text as plain text: quotes, "%",
//    "_" and "*" find themselves; letters A-Z match either case.
//  - A database made on this start lacks the visibility column until the next
//    start's upgrade: its notes are saved without one and read as "".
//  - Failures are thrown as engine::Error with a text for the user.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Database;

inline constexpr const char* NotePublic = "公开";
inline constexpr const char* NotePrivate = "私有";

inline constexpr const char* NoteSubjectRequiredMessage = "必须填写一个标题。";
inline constexpr const char* NoteTextRequiredMessage = "必须填写内容。";
inline constexpr const char* NoteReplaceQuestion = "是否要更新为新内容？如果要另存请点取消并改变主题。";

struct Note {
    std::string NDate;      // "yyyy-mm-dd"
    std::string NUserId;    // owner
    std::string NSubject;
    std::string NMatter;
    std::string NType;      // "公开" / "私有"; may be empty in old rows
    std::string UserName;   // the owner's name, when read
};

// The note (day, owner, subject) with its owner's name; empty when there is no
// such note or its owner is no longer a person of the household.
std::optional<Note> LoadNote(Database& db, std::string_view day, std::string_view ownerId, std::string_view subject);

// Which field of a note to be saved is missing; None when both are there.
enum class NoteField { None, Subject, Text };
struct NoteCheck {
    NoteField missing = NoteField::None;
    std::string message;   // the user's message, empty when nothing is missing
};
NoteCheck CheckNote(std::string_view subject, std::string_view text);

// Whether ownerId already has a note of that day under the trimmed subject.
bool NoteExists(Database& db, std::string_view day, std::string_view ownerId, std::string_view subject);

// Saves the note of ownerId (the logged-in user) for that day: the subject is
// trimmed, the text kept as typed, type is the chosen visibility. A note of the
// same day, owner and subject is replaced. Throws Error for a missing subject
// or text, or a day that is no calendar day.
void SaveNote(Database& db, std::string_view day, std::string_view ownerId, std::string_view subject,
              std::string_view text, std::string_view type);

// Deletes ownerId's note of that day under the trimmed subject and its line in
// CalMsg. Returns the number of notes removed (0 when there was none).
int DeleteNote(Database& db, std::string_view day, std::string_view ownerId, std::string_view subject);

// Every note of ownerId with the owner's name, ordered by day (then in the
// order they were written).
std::vector<Note> ListNotes(Database& db, std::string_view ownerId);

// The quick search of the note list: whether note's subject (or, unless
// subjectsOnly, its subject or its text) contains text. A text that is blank
// after trimming is no search at all and matches every note; otherwise the
// text is searched as typed.
bool NoteMatchesSearch(const Note& note, std::string_view text, bool subjectsOnly);

} // namespace engine
