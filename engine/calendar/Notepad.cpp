/*
 * Reads, saves, deletes and searches the notes in Notepad, joining each note with its owner's
 * UserDoc row to get the name. Each function first asks whether the optional columns exist (NType
 * in Notepad, UserId in CalMsg) and builds its SQL to match. SaveNote replaces a note by a delete
 * and an insert in one transaction. DeleteNote also removes the note's CalMsg line inside its own
 * transaction. The quick search runs in memory over notes that have already been listed.
 */
#include "engine/calendar/Notepad.h"

#include "engine/Error.h"
#include "engine/store/Database.h"
#include "engine/store/TextRules.h"

#include <algorithm>

namespace engine {
namespace {

// A database made on this start has a Notepad without its visibility and a
// CalMsg without the owner of a note line until the next start's upgrade adds
// them; until then notes are read with an empty visibility and saved without
// one, and a note's calendar line is found by day and subject alone.
bool HasNoteType(Database& db)
{
    return db.hasColumn("Notepad", "NType");
}

std::string NoteQuery(Database& db, std::string_view condition)
{
    // The inner join drops notes whose owner has no UserDoc row, so LoadNote and ListNotes never
    // return them. When the column is missing, the visibility is the literal '', which keeps six
    // columns for ReadNote.
    return std::string("select a.NDate, a.NUserId, a.NSubject, a.NMatter, b.UserName, ") +
           (HasNoteType(db) ? "a.NType" : "''") +
           " from Notepad a, UserDoc b where a.NUserId = b.userid and a.NUserId = :owner" + std::string(condition);
}

Note ReadNote(const Statement& q)
{
    Note n;
    n.NDate = q.text(0);
    n.NUserId = q.text(1);
    n.NSubject = q.text(2);
    n.NMatter = q.text(3);
    n.UserName = Trimmed(q.text(4));
    n.NType = Trimmed(q.text(5));
    return n;
}

char FoldAscii(char c)
{
    // Only ASCII letters are folded. Every other byte, including each byte of a UTF-8 character,
    // must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether text contains part, letters A-Z in either case. Byte-wise, so a
// UTF-8 part only ever matches whole characters of text.
bool Contains(std::string_view text, std::string_view part)
{
    const auto found = std::search(text.begin(), text.end(), part.begin(), part.end(),
                                   [](char a, char b) { return FoldAscii(a) == FoldAscii(b); });
    // An empty part matches any text. With an empty text, std::search returns end even for an
    // empty pattern, so the explicit check keeps that case true.
    return found != text.end() || part.empty();
}

} // namespace

std::optional<Note> LoadNote(Database& db, std::string_view day, std::string_view ownerId, std::string_view subject)
{
    Statement q(db, NoteQuery(db, " and a.NDate = :day and a.NSubject = :subject"));
    q.bind(":owner", ownerId).bind(":day", day).bind(":subject", subject);
    if (!q.step()) return std::nullopt;
    return ReadNote(q);
}

NoteCheck CheckNote(std::string_view subject, std::string_view text)
{
    // The subject is checked before the text, so a card with both fields blank reports the
    // subject.
    if (IsBlank(subject)) return {NoteField::Subject, NoteSubjectRequiredMessage};
    if (IsBlank(text)) return {NoteField::Text, NoteTextRequiredMessage};
    return {};
}

bool NoteExists(Database& db, std::string_view day, std::string_view ownerId, std::string_view subject)
{
    Statement q(db, "select 1 from Notepad where NDate = :day and NUserId = :owner and NSubject = :subject");
    q.bind(":day", day).bind(":owner", ownerId).bind(":subject", Trimmed(subject));
    return q.step();
}

void SaveNote(Database& db, std::string_view day, std::string_view ownerId, std::string_view subject,
              std::string_view text, std::string_view type)
{
    const NoteCheck check = CheckNote(subject, text);
    if (check.missing != NoteField::None) throw Error(check.message);
    // Both checks run before the transaction opens, so a refusal writes nothing.
    if (!IsValidDateText(day)) throw Error("日期无效：" + std::string(day));
    const std::string trimmedSubject = Trimmed(subject);
    Transaction tx(db);
    Statement del(db, "delete from Notepad where NDate = :day and NUserId = :owner and NSubject = :subject");
    // Deleting a same-day, same-owner, same-subject note first keeps that triple unique when the
    // insert follows.
    del.bind(":day", day).bind(":owner", ownerId).bind(":subject", trimmedSubject).exec();
    const bool hasType = HasNoteType(db);
    Statement ins(db, hasType ? "insert into Notepad(NDate, NUserId, NSubject, NMatter, NType)"
                                " values (:day, :owner, :subject, :text, :type)"
                              : "insert into Notepad(NDate, NUserId, NSubject, NMatter)"
                                " values (:day, :owner, :subject, :text)");
    ins.bind(":day", day).bind(":owner", ownerId).bind(":subject", trimmedSubject).bind(":text", text);
    // The type is bound only when the column exists. Otherwise the chosen visibility is dropped.
    if (hasType) ins.bind(":type", type);
    ins.exec();
    tx.commit();
}

int DeleteNote(Database& db, std::string_view day, std::string_view ownerId, std::string_view subject)
{
    const std::string trimmedSubject = Trimmed(subject);
    Transaction tx(db);
    Statement del(db, "delete from Notepad where NDate = :day and NUserId = :owner and NSubject = :subject");
    const int removed = del.bind(":day", day).bind(":owner", ownerId).bind(":subject", trimmedSubject).exec();
    const bool hasOwner = db.hasColumn("CalMsg", "UserId");
    // Without the owner column, a note's line is matched by day and subject among lines with a
    // NULL amount only. This keeps any total whose label equals the subject.
    Statement line(db, hasOwner ? "delete from CalMsg where MDate = :day and UserId = :owner and MType = :subject"
                                : "delete from CalMsg where MDate = :day and MValue is null and MType = :subject");
    line.bind(":day", day).bind(":subject", trimmedSubject);
    if (hasOwner) line.bind(":owner", ownerId);
    line.exec();
    tx.commit();
    // Only removed notes are counted. The CalMsg delete does not add to the result.
    return removed;
}

std::vector<Note> ListNotes(Database& db, std::string_view ownerId)
{
    Statement q(db, NoteQuery(db, " order by a.NDate, a.rowid"));
    q.bind(":owner", ownerId);
    std::vector<Note> notes;
    while (q.step()) notes.push_back(ReadNote(q));
    return notes;
}

bool NoteMatchesSearch(const Note& note, std::string_view text, bool subjectsOnly)
{
    // The trim only decides whether to search at all. A non-blank text is matched with its
    // surrounding blanks as typed.
    if (IsBlank(text)) return true;
    return Contains(note.NSubject, text) || (!subjectsOnly && Contains(note.NMatter, text));
}

} // namespace engine
