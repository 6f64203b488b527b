/*
 * Reads the first worksheet of an xlsx workbook, given as bytes, into numbered rows of cell text.
 * Archive opens the zip over the caller's bytes, refuses an archive with any encrypted entry, and
 * unpacks one part at a time under a size cap. XmlPart streams each XML part forward.
 * ReadFirstXlsxSheet finds the sheet's path through workbook.xml and its relationships, then loads
 * the shared strings before walking the sheet, because string cells only hold an index into that
 * table.
 */
#include "engine/bills/XlsxSheet.h"

#include "engine/Error.h"

#include <libxml/xmlreader.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

namespace engine {
namespace {

// Cap on any unpacked part: 64 << 20 is 67,108,864 bytes. It is checked against the entry's stated
// size before any memory is allocated.
constexpr zip_uint64_t kMaxPartSize = 64u << 20;
constexpr int kMaxColumns = 16384;   // XFD, the last column a workbook may have
constexpr const char* kRelationshipsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A zip archive over bytes the caller keeps alive.
class Archive {
public:
    // The buffer source is made with freep 0, so libzip never frees the caller's bytes, and the
    // string_view must outlive the Archive.
    explicit Archive(std::string_view bytes)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (source) {
            m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
            // A source that failed to open is still ours to free; once the open succeeds, the
            // archive owns it and zip_discard releases both.
            if (!m_zip) zip_source_free(source);
        }
        zip_error_fini(&error);
        if (!m_zip) throw Error("不是完整的 zip 压缩包");
        const zip_int64_t count = zip_get_num_entries(m_zip, 0);
        // Every entry is checked up front, so an encrypted workbook fails here before any part is
        // read.
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_ENCRYPTION_METHOD)
                && st.encryption_method != ZIP_EM_NONE)
                throw Error("压缩包是加密的");
        }
    }
    ~Archive() { zip_discard(m_zip); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // The unpacked part, or nothing when the archive has no such entry.
    std::optional<std::string> read(const std::string& name)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip, name.c_str(), 0, &st) != 0) return std::nullopt;
        // The size must be known and within the cap, because the buffer below is sized from it.
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartSize) throw Error("工作簿的内容过大");
        zip_file_t* file = zip_fopen_index(m_zip, st.index, 0);
        if (!file) throw Error("压缩包中的“" + name + "”无法读出");
        std::string data(static_cast<std::size_t>(st.size), '\0');
        zip_uint64_t done = 0;
        // zip_fread may return fewer bytes than asked, so it loops until the part is full; a 0 or
        // an error ends the loop early and is reported as damage.
        while (done < st.size) {
            const zip_int64_t n = zip_fread(file, data.data() + done, st.size - done);
            if (n <= 0) break;
            done += static_cast<zip_uint64_t>(n);
        }
        const bool complete = done == st.size;
        // The handle is closed before the error is thrown, so a damaged part does not leak it.
        zip_fclose(file);
        if (!complete) throw Error("压缩包中的“" + name + "”已损坏");
        return data;
    }

private:
    zip_t* m_zip = nullptr;
};

// Forward-only reading of one XML part. Entities are not expanded and
// nothing is fetched from the network.
class XmlPart {
public:
    XmlPart(const std::string& data, const std::string& name)
        : m_name(name)
    {
        // xmlReaderForMemory takes an int length, so a larger part is refused rather than
        // truncated.
        if (data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw Error("工作簿的内容过大");
        // NOERROR and NOWARNING keep libxml from printing; a parse failure still surfaces as a
        // negative result in next().
        m_reader = xmlReaderForMemory(data.data(), static_cast<int>(data.size()), name.c_str(), nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!m_reader) throw Error("工作簿中的“" + name + "”无法读出");
    }
    ~XmlPart() { xmlFreeTextReader(m_reader); }
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    // Moves to the next node; false at the end of the part.
    bool next()
    {
        const int rc = xmlTextReaderRead(m_reader);
        if (rc < 0) throw Error("工作簿中的“" + m_name + "”不是有效的 XML");
        return rc == 1;
    }
    bool isStart(const char* localName) const
    {
        return xmlTextReaderNodeType(m_reader) == XML_READER_TYPE_ELEMENT && localIs(localName);
    }
    // Also true on a self-closing element such as <c r="A1"/> or <rPh/>, which produces no
    // separate end node, so start and end are seen on the same node.
    bool isEnd(const char* localName) const
    {
        return (xmlTextReaderNodeType(m_reader) == XML_READER_TYPE_END_ELEMENT
                || (xmlTextReaderNodeType(m_reader) == XML_READER_TYPE_ELEMENT && xmlTextReaderIsEmptyElement(m_reader) == 1))
            && localIs(localName);
    }
    bool isEmptyElement() const { return xmlTextReaderIsEmptyElement(m_reader) == 1; }
    std::optional<std::string> attribute(const char* name, const char* ns = nullptr) const
    {
        xmlChar* value = ns ? xmlTextReaderGetAttributeNs(m_reader, BAD_CAST name, BAD_CAST ns)
                            : xmlTextReaderGetAttribute(m_reader, BAD_CAST name);
        if (!value) return std::nullopt;
        std::string text(reinterpret_cast<const char*>(value));
        xmlFree(value);
        return text;
    }
    // The text content of the element the reader stands on.
    std::string text() const
    {
        if (isEmptyElement()) return {};
        xmlChar* value = xmlTextReaderReadString(m_reader);
        if (!value) return {};
        std::string text(reinterpret_cast<const char*>(value));
        xmlFree(value);
        return text;
    }

private:
    // Only the local name is compared, so a prefixed element such as x:sheet matches "sheet".
    bool localIs(const char* localName) const
    {
        const xmlChar* name = xmlTextReaderConstLocalName(m_reader);
        return name && xmlStrEqual(name, BAD_CAST localName);
    }

    std::string m_name;
    xmlTextReaderPtr m_reader = nullptr;
};

std::string Required(Archive& archive, const std::string& name)
{
    auto data = archive.read(name);
    if (!data) throw Error("不是 Excel 工作簿（缺少“" + name + "”）");
    return *data;
}

// The path inside the archive of the workbook's first sheet.
std::string FirstSheetPath(Archive& archive)
{
    // The conventional path is used when the first sheet has no r:id, the relationships part is
    // missing, or no relationship carries that id or a target.
    const std::string fallback = "xl/worksheets/sheet1.xml";
    std::string relId;
    {
        const std::string workbook = Required(archive, "xl/workbook.xml");
        XmlPart xml(workbook, "xl/workbook.xml");
        while (xml.next()) {
            // Only the first <sheet> in document order is taken.
            if (xml.isStart("sheet")) {
                relId = xml.attribute("id", kRelationshipsNs).value_or("");
                break;
            }
        }
    }
    const auto rels = archive.read("xl/_rels/workbook.xml.rels");
    if (relId.empty() || !rels) return fallback;
    XmlPart xml(*rels, "xl/_rels/workbook.xml.rels");
    while (xml.next()) {
        if (xml.isStart("Relationship") && xml.attribute("Id") == relId) {
            std::string target = xml.attribute("Target").value_or("");
            if (target.empty()) return fallback;
            // An absolute target "/xl/worksheets/a.xml" loses its slash; a relative
            // "worksheets/a.xml" becomes "xl/worksheets/a.xml".
            return target[0] == '/' ? target.substr(1) : "xl/" + target;
        }
    }
    return fallback;
}

// One string per <si>, in document order, so a cell's index is a position in this vector; without
// the part the table is empty and any string cell fails.
std::vector<std::string> SharedStrings(Archive& archive)
{
    std::vector<std::string> strings;
    const auto data = archive.read("xl/sharedStrings.xml");
    if (!data) return strings;
    XmlPart xml(*data, "xl/sharedStrings.xml");
    std::string current;
    bool inPhonetic = false;
    while (xml.next()) {
        if (xml.isStart("si")) current.clear();
        // A self-closing <si/> is both start and end, so it pushes an empty string and keeps later
        // indexes aligned.
        if (xml.isEnd("si")) strings.push_back(current);
        // Text inside phonetic runs is left out; a self-closing <rPh/> never sets the flag, since
        // no end would clear it.
        if (xml.isStart("rPh") && !xml.isEmptyElement()) inPhonetic = true;
        else if (xml.isEnd("rPh")) inPhonetic = false;
        // Rich text splits a string into several runs, each with its own <t>, so their texts are
        // concatenated.
        if (xml.isStart("t") && !inPhonetic) current += xml.text();
    }
    return strings;
}

// 0-based column of a cell reference such as "AB17"; -1 when it has none.
int ColumnOf(const std::string& ref)
{
    int column = 0;
    std::size_t i = 0;
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) {
        column = column * 26 + (ref[i] - 'A' + 1);
        if (column > kMaxColumns) return -1;
    }
    return i == 0 ? -1 : column - 1;
}

// A number as stored, unless it carries binary float noise in its decimals.
std::string NumberText(const std::string& stored)
{
    const auto point = stored.find('.');
    if (point == std::string::npos || stored.find_first_of("eE") != std::string::npos || stored.size() - point <= 5)
        return stored;
    char* end = nullptr;
    const double value = std::strtod(stored.c_str(), &end);
    if (end == stored.c_str() || *end != '\0') return stored;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

} // namespace

std::vector<XlsxRow> ReadFirstXlsxSheet(std::string_view bytes)
{
    Archive archive(bytes);
    const std::string sheetPath = FirstSheetPath(archive);
    const std::vector<std::string> strings = SharedStrings(archive);
    const std::string sheet = Required(archive, sheetPath);

    std::vector<XlsxRow> rows;
    XmlPart xml(sheet, sheetPath);
    XlsxRow row;
    bool inRow = false, inCell = false, inPhonetic = false;
    int column = -1;
    std::string type, value, inlineText;
    // The cell's t attribute chooses the text. For "s" with value "3", the text is strings[3]; an
    // index that is empty, non-numeric or out of range throws with the row number.
    auto storeCell = [&] {
        std::string text;
        if (type == "s") {
            char* end = nullptr;
            const long index = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || index < 0 || static_cast<std::size_t>(index) >= strings.size())
                throw Error("工作簿第" + std::to_string(row.number) + "行引用了不存在的文字");
            text = strings[static_cast<std::size_t>(index)];
        } else if (type == "inlineStr") {
            text = inlineText;
        } else if (type.empty() || type == "n") {
            text = NumberText(value);
        } else {
            text = value;   // str (formula result), b, e, d (ISO date)
        }
        // Cells grow to the column, so a row holding A and C gets an empty B.
        if (static_cast<std::size_t>(column) >= row.cells.size()) row.cells.resize(static_cast<std::size_t>(column) + 1);
        row.cells[static_cast<std::size_t>(column)] = std::move(text);
    };
    while (xml.next()) {
        if (xml.isStart("row")) {
            // A row without r follows the previous one. Numbers must rise strictly, so a repeated
            // or unparsable r throws, because atoi gives 0 for text that is not a number.
            const int previous = rows.empty() ? 0 : rows.back().number;
            row = XlsxRow{};
            const auto r = xml.attribute("r");
            row.number = r ? std::atoi(r->c_str()) : previous + 1;
            if (row.number <= previous) throw Error("工作簿的行号顺序不对");
            inRow = true;
            // Resetting the column makes a first cell without r land in column 0.
            column = -1;
        }
        if (inRow && xml.isStart("c")) {
            const auto ref = xml.attribute("r");
            // A cell without r takes the column after the previous cell.
            const int at = ref ? ColumnOf(*ref) : column + 1;
            if (at < 0 || at >= kMaxColumns) throw Error("工作簿第" + std::to_string(row.number) + "行的单元格位置无效");
            column = at;
            type = xml.attribute("t").value_or("");
            value.clear();
            inlineText.clear();
            inCell = true;
        }
        if (inCell) {
            if (xml.isStart("v")) value = xml.text();
            if (xml.isStart("rPh") && !xml.isEmptyElement()) inPhonetic = true;
            else if (xml.isEnd("rPh")) inPhonetic = false;
            if (xml.isStart("t") && !inPhonetic) inlineText += xml.text();
            // A self-closing cell ends on its own start node, so it is stored at once with the
            // value just cleared.
            if (xml.isEnd("c")) {
                storeCell();
                inCell = false;
            }
        }
        // A self-closing row is pushed on the same node with no cells.
        if (inRow && xml.isEnd("row")) {
            rows.push_back(std::move(row));
            inRow = false;
        }
    }
    return rows;
}

} // namespace engine
