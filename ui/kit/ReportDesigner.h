// ReportDesigner: the "设计打印" dialog. Edits a day-sheet report template -
// title, header fields, detail columns (caption, field, width, alignment), total
// caption, summary fields, fonts, orientation, margins and page footer - with a
// live preview of a sheet, and saves it back to its file in the data folder.
#pragma once
#include "ui/kit/ReportTemplate.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace ui {

class ReportPagePreview;

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // Opens fileName from dataFolder (the built-in default when the file is
    // missing or unreadable). previewSheet: the sheet shown in the preview; a
    // sample sheet when absent.
    ReportDesigner(const QString& fileName, const QString& dataFolder,
                   std::optional<DaySheetReport> previewSheet = std::nullopt, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    // The template as edited so far.
    const ReportTemplate& reportTemplate() const { return m_template; }
    // Replaces the template being edited (marks it changed).
    void setReportTemplate(const ReportTemplate& report);
    bool isModified() const { return m_modified; }
    QString filePath() const;
    // Writes the template to its file; shows "保存失败..." with the reason and
    // returns false when that fails.
    bool save();
    // The page currently shown in the preview pane.
    int previewPage() const { return m_page; }
    int previewPageCount() const;
    std::vector<PrintedPage> previewPages() const;

    // Tests replace the modal run of RunReportDesigner: the hook receives the
    // dialog instead of exec() being called.
    using ExecHook = std::function<void(ReportDesigner& designer)>;
    static void setExecHook(ExecHook hook);

    // Whether save() succeeded at least once.
    bool wasSaved() const { return m_saved; }

public slots:
    // Closing asks to save unsaved changes ("打印模板已修改，是否保存？").
    void reject() override;

private:
    struct FontEditor {
        QComboBox* family = nullptr;   // editable: any family name
        QDoubleSpinBox* size = nullptr;
        QCheckBox* bold = nullptr;
        QCheckBox* italic = nullptr;
    };
    QWidget* makeFontEditor(FontEditor& editor, const QString& name);
    QWidget* makePageTab();
    QWidget* makeBandTab(QTableWidget*& table, QSpinBox*& columns, FontEditor& font, const QString& name);
    QWidget* makeDetailTab();
    QWidget* makeRowButtons(QTableWidget* table, const QString& name);

    void fillWidgets();
    void fillFieldTable(QTableWidget* table, const std::vector<ReportField>& fields);
    void fillColumnTable();
    void addColumnRow(int row, const ReportColumn& column);
    void readWidgets();
    void changed();
    void updatePreview();
    bool confirmClose();
    void moveRow(QTableWidget* table, int delta);

    QString m_fileName;
    QString m_dataFolder;
    DaySheetReport m_sheet;
    ReportTemplate m_template;
    bool m_modified = false;
    bool m_filling = false;
    bool m_saved = false;
    int m_page = 0;

    QLineEdit* m_title = nullptr;
    FontEditor m_titleFont;
    QComboBox* m_orientation = nullptr;
    QDoubleSpinBox* m_margin = nullptr;
    QLineEdit* m_footer = nullptr;
    QTableWidget* m_headerTable = nullptr;
    QSpinBox* m_headerColumns = nullptr;
    FontEditor m_headerFont;
    QTableWidget* m_columnTable = nullptr;
    FontEditor m_detailFont;
    QLineEdit* m_totalCaption = nullptr;
    QTableWidget* m_summaryTable = nullptr;
    QSpinBox* m_summaryColumns = nullptr;
    FontEditor m_summaryFont;
    ReportPagePreview* m_preview = nullptr;
    QLabel* m_pageLabel = nullptr;
    QToolButton* m_prevPage = nullptr;
    QToolButton* m_nextPage = nullptr;
};

// Opens the designer modally on a template of the data folder; returns whether
// the template was saved at least once.
bool RunReportDesigner(QWidget* parent, const QString& fileName, const QString& dataFolder,
                       const DaySheetReport* previewSheet = nullptr);

} // namespace ui
