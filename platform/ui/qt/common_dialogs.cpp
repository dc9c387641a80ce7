// The common dialogs over Qt's (on a display) or the tests' queued answers.
#include "platform/commdlg.h"
#include "platform/ui_test_hooks.h"

#include "desktop.h"
#include "owner_widget.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>

namespace {

// What the test hooks and the dialogs share, all of it under the one mutex. Answers are used up in
// the order they were queued, one for each DoModal.
struct answers {
  std::mutex mutex;
  std::deque<std::string> files;
  std::deque<COLORREF> colours;
  std::deque<std::pair<std::string, int>> fonts;
  std::vector<ui_test_hooks::file_dialog_request> shown;
};

// The object is made on first use and not deleted, so it outlives static destruction.
answers& queued() {
  static auto* a = new answers;
  return *a;
}

// Qt's dialogs need the UI thread and somebody to answer them. Without both, a DoModal with no
// queued answer ends as cancelled.
bool can_show() { return ui_detail::on_ui_thread() && QGuiApplication::platformName() != QLatin1String("offscreen"); }

// A common dialog is owned by the window that opens it, or by the active one.
QWidget* owner_of(CWnd* parent) {
  return ui_detail::owner_widget(parent != nullptr ? parent->m_hWnd : GetActiveWindow());
}

// "描述|*.flv;*.f4v|全部|*.*||" to Qt's "描述 (*.flv *.f4v);;全部 (*)".
QString qt_filter(const std::string& mfc) {
  QStringList parts = QString::fromUtf8(mfc.c_str()).split('|');
  QStringList out;
  // Fields are taken in pairs, and a last description without its patterns is left out. The
  // closing "||" yields an empty description, which ends the list.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    // As a plain wildcard "*.*" would ask for a dot in the name, so it becomes "*" to take in
    // names without an extension.
    patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
    out << parts[i] + QStringLiteral(" (") + patterns + QStringLiteral(")");
  }
  return out.join(QStringLiteral(";;"));
}

}  // namespace

namespace ui_test_hooks {

void queue_file_answer(const std::string& path) {
  std::lock_guard lock(queued().mutex);
  queued().files.push_back(path);
}

void queue_colour_answer(COLORREF colour) {
  std::lock_guard lock(queued().mutex);
  queued().colours.push_back(colour);
}

void queue_font_answer(const std::string& face, int tenths) {
  std::lock_guard lock(queued().mutex);
  queued().fonts.emplace_back(face, tenths);
}

std::vector<file_dialog_request> file_dialogs_shown() {
  std::lock_guard lock(queued().mutex);
  return queued().shown;
}

}  // namespace ui_test_hooks

CFileDialog::CFileDialog(BOOL open, LPCSTR default_ext, LPCSTR file_name, DWORD flags, LPCSTR filter, CWnd* parent)
    : m_flags(flags), open_(open != 0), default_ext_(default_ext), filter_(filter), path_(file_name), parent_(parent) {}

INT_PTR CFileDialog::DoModal() {
  std::string chosen;
  bool answered = false;
  QString filter = qt_filter(filter_.str());
  QString initial = QString::fromUtf8(path_.c_str());
  // A name of wildcards is the first filter, as on Windows, and the name
  // field starts empty.
  if (initial.contains('*') || initial.contains('?')) {
    // The wildcard serves as both description and pattern: "*.flv" is passed as "*.flv|*.flv|" and
    // comes out as "*.flv (*.flv)", ahead of the caller's filters.
    filter = qt_filter(path_.str() + "|" + path_.str() + "|") + QStringLiteral(";;") + filter;
    initial.clear();
  }
  {
    // The lock covers only the record and the answer, and is released before any modal box runs.
    // The request is recorded whether or not an answer waits, with the filter already in Qt's
    // form.
    std::lock_guard lock(queued().mutex);
    queued().shown.push_back({open_, filter.toStdString(), initial.toStdString()});
    if (!queued().files.empty()) {
      chosen = queued().files.front();
      queued().files.pop_front();
      answered = true;
    }
  }
  if (!answered && can_show()) {
    // Qt's own prompt would not be seen by the tests: the layer asks below.
    QFileDialog::Options options = QFileDialog::DontConfirmOverwrite;
    // With Windows' own caption.
    QWidget* owner = owner_of(parent_);
    QString got =
        open_ ? QFileDialog::getOpenFileName(owner, QStringLiteral("打开"), initial, filter, nullptr, options)
              : QFileDialog::getSaveFileName(owner, QStringLiteral("另存为"), initial, filter, nullptr, options);
    chosen = got.toStdString();
  }
  // Empty stands for a cancelled dialog, an empty queued answer, or no way to show one.
  if (chosen.empty()) return IDCANCEL;
  std::filesystem::path p(chosen);
  // The extension is added before the overwrite check, so that the check sees the final name:
  // "clip" with default "flv" becomes "clip.flv", while "clip.txt" stays.
  if (!open_ && !default_ext_.IsEmpty() && !p.has_extension()) chosen += "." + default_ext_.str();
  // From here on queued answers and the user's choices are checked alike.
  if (open_ && (m_flags & OFN_FILEMUSTEXIST) != 0 && !std::filesystem::exists(chosen)) {
    MessageBoxA(parent_ == nullptr ? nullptr : parent_->m_hWnd,
                (chosen + "\n找不到文件。\n请检查文件名是否正确。").c_str(), "打开", MB_OK | MB_ICONWARNING);
    return IDCANCEL;
  }
  if (!open_ && (m_flags & OFN_OVERWRITEPROMPT) != 0 && std::filesystem::exists(chosen)) {
    std::string text = std::filesystem::path(chosen).filename().string() + " 已存在。\n要替换它吗?";
    if (MessageBoxA(parent_ == nullptr ? nullptr : parent_->m_hWnd, text.c_str(), "另存为",
                    MB_YESNO | MB_ICONWARNING) != IDYES)
      return IDCANCEL;
  }
  // Set only on success: each cancelled path above leaves the earlier name in place.
  path_ = chosen;
  return IDOK;
}

CString CFileDialog::GetFileName() const { return CString(std::filesystem::path(path_.str()).filename().string()); }
CString CFileDialog::GetFileTitle() const { return CString(std::filesystem::path(path_.str()).stem().string()); }

CString CFileDialog::GetFileExt() const {
  std::string ext = std::filesystem::path(path_.str()).extension().string();
  // extension() includes the dot, which is cut off here; the test for empty comes first because
  // substr(1) throws on an empty string.
  return CString(ext.empty() ? ext : ext.substr(1));
}

INT_PTR CColorDialog::DoModal() {
  {
    std::lock_guard lock(queued().mutex);
    if (!queued().colours.empty()) {
      // Only the three colour bytes are kept, as RGB() would make them.
      colour_ = queued().colours.front() & 0xFFFFFF;
      queued().colours.pop_front();
      return IDOK;
    }
  }
  if (!can_show()) return IDCANCEL;
  QColor got =
      QColorDialog::getColor(QColor(GetRValue(colour_), GetGValue(colour_), GetBValue(colour_)), owner_of(parent_));
  // Qt returns an invalid colour on cancel, and colour_ then keeps its value.
  if (!got.isValid()) return IDCANCEL;
  colour_ = RGB(BYTE(got.red()), BYTE(got.green()), BYTE(got.blue()));
  return IDOK;
}

CFontDialog::CFontDialog(const LOGFONTA* initial, DWORD, CDC*, CWnd* parent) : parent_(parent) {
  if (initial != nullptr)
    font_ = *initial;
  else {
    // 12 pixels is 9 points at 96 dots per inch, so GetSize gives 90.
    font_.lfHeight = -12;
    std::snprintf(font_.lfFaceName, LF_FACESIZE, "%s", "宋体");
  }
  m_lf = font_;
}

INT_PTR CFontDialog::DoModal() {
  // The face name and the size in tenths of a point, from either source.
  std::pair<std::string, int> answer;
  bool answered = false;
  {
    std::lock_guard lock(queued().mutex);
    if (!queued().fonts.empty()) {
      answer = queued().fonts.front();
      queued().fonts.pop_front();
      answered = true;
    }
  }
  if (!answered && can_show()) {
    bool ok = false;
    QFont start(QString::fromUtf8(font_.lfFaceName));
    QFont got = QFontDialog::getFont(&ok, start, owner_of(parent_));
    if (!ok) return IDCANCEL;
    answer = {got.family().toStdString(), static_cast<int>(got.pointSizeF() * 10)};
    answered = true;
  }
  if (!answered) return IDCANCEL;
  // A name too long for the field is cut, and still ends in a null.
  std::snprintf(font_.lfFaceName, LF_FACESIZE, "%s", answer.first.c_str());
  // Tenths of a point to pixels at 96 per inch, 720 tenths to the inch, with 360 added to round:
  // 105 gives 10440 / 720 = 14. The minus sign marks a character height rather than a cell height.
  font_.lfHeight = -((answer.second * 96 + 360) / 720);
  m_lf = font_;
  return IDOK;
}

// The reverse of DoModal's conversion, in tenths of a point: -14 gives 10128 / 96 = 105. Whole
// pixels lose some sizes: 100 is stored as -13 and reads back as 98.
int CFontDialog::GetSize() const { return (-font_.lfHeight * 720 + 48) / 96; }
