/*
 * Draws the wizard's whole page into a device context in layers: background bitmap, separators
 * beside the title buttons, title, step indicator, section heading, then the status text and
 * progress bar for the page. Coordinates are fixed pixels for the window's size, and only the
 * heading's rule uses layout.right. Each part sets its own text colour and font; DrawSteps leaves
 * the default GUI font selected, and PaintWizard's ScopedSelect puts the earlier font back at the
 * end.
 */
#include "wizard/WizardPainter.h"

#include "resources/setup/setup_ids.h"
#include "skin/SkinDraw.h"

const wchar_t kInstallFailedFormat[] = L"%s安装失败，请关闭正在运行的程序后重试。";

namespace {

// Indexed by page 0..2, like kHeadings.
const wchar_t* const kStepNames[3] = {L"选择", L"安装", L"完成"};
const wchar_t* const kHeadings[3] = {L"选择程序安装目录", L"安装状态", L"完成状态"};
const UINT kLineFormat = DT_SINGLELINE | DT_LEFT | DT_VCENTER;
const COLORREF kStepGrey = RGB(51, 51, 51);
const COLORREF kFrameGrey = RGB(168, 168, 168);

void DrawLine(HDC dc, const std::wstring& text, RECT rect) {
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, kLineFormat);
}

// Replaces the single %s of a format with the product name.
std::wstring WithProduct(const wchar_t* format, const std::wstring& product) {
    std::wstring text = format;
    // Only the first %s is replaced, and a format without one comes back unchanged;
    // "正在安装%s，请稍候..." with product "X" becomes "正在安装X，请稍候...".
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos) text.replace(at, 2, product);
    return text;
}

// Step 1 gives x 75..100, y 46..70; each step is 50 pixels to the right of the one before.
RECT StepRect(int step) { return RECT{25 + 50 * step, 46, 50 + 50 * step, 70}; }

void Polyline(HDC dc, const POINT* points, int count, COLORREF colour) {
    ScopedPen pen(CreatePen(PS_SOLID, 1, colour));
    ScopedSelect selected(dc, pen.get());
    ::Polyline(dc, points, count);
}

}  // namespace

bool WizardArt::Load(HINSTANCE module) {
    auto load = [module](UINT id) { return LoadBitmapW(module, MAKEINTRESOURCEW(id)); };
    background.reset(load(IDB_WIZARD_BACKGROUND));
    separator.reset(load(IDB_TITLE_SEPARATOR));
    underline.reset(load(IDB_STEP_UNDERLINE));
    rule.reset(load(IDB_HEADING_RULE));
    progress.reset(load(IDB_PROGRESS_FILL));
    // Every bitmap is loaded even after an earlier one fails, so the ones present can still be
    // drawn.
    return background && separator && underline && rule && progress;
}

void DrawSteps(HDC dc, int page, HFONT bold, HBITMAP underline) {
    SetTextColor(dc, RGB(255, 255, 255));
    SelectObject(dc, bold);
    // A page outside 0..2 highlights no step, and all three names are drawn grey by the loop
    // below.
    if (page >= 0 && page < 3) {
        DrawLine(dc, kStepNames[page], StepRect(page));
        DrawBitmapAt(dc, underline, POINT{19 + 50 * page, 69});
    }

    // The chevrons fall in the gaps between the step rectangles: 59..64 lies between step 0
    // (25..50) and step 1 (75..100).
    const POINT first[3] = {{60, 53}, {64, 57}, {59, 62}};
    const POINT second[3] = {{110, 53}, {114, 57}, {109, 62}};
    Polyline(dc, first, 3, kStepGrey);
    Polyline(dc, second, 3, kStepGrey);

    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, kStepGrey);
    for (int step = 0; step < 3; ++step)
        if (step != page) DrawLine(dc, kStepNames[step], StepRect(step));
}

void DrawSectionHeading(HDC dc, const std::wstring& text, const RECT& layout, HFONT bold, HBITMAP rule) {
    SetTextColor(dc, RGB(0, 0, 0));
    const HGDIOBJ previous = SelectObject(dc, bold);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    DrawLine(dc, text, RECT{25, 250, 35 + size.cx, 250 + size.cy});
    // For text 80x12, the text spans 25..115 and the rule sits at y (250 + 262) / 2 - 1 = 255,
    // running from 115 to layout.right - 20.
    const int y = (250 + (250 + size.cy)) / 2 - 1;
    const POINT end{layout.right - 20, y};
    DrawBitmapAt(dc, rule, POINT{35 + size.cx, y}, &end);
    SelectObject(dc, previous);
}

void DrawProgress(HDC dc, int progress, HBITMAP fill) {
    const POINT frame[5] = {{25, 315}, {512, 315}, {512, 326}, {25, 326}, {25, 315}};
    Polyline(dc, frame, 5, kFrameGrey);
    const RECT inside{26, 316, 511, 325};
    FillRect(dc, &inside, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (progress < 0) progress = 0;
    if (progress > 100) progress = 100;
    // 483 is the fill's width from 27 to 510, just inside the white area; progress 50 gives 241,
    // so the fill runs from 27 to 268.
    const int width = progress * 483 / 100;
    TileBitmapH(dc, fill, RECT{27, 317, 27 + width, 324});
}

void PaintWizard(HDC dc, const RECT& layout, const WizardView& view, const WizardArt& art, HFONT bold) {
    DrawBitmapAt(dc, art.background.get(), POINT{0, 0});
    for (const POINT& button : view.titleButtons)
        DrawBitmapAt(dc, art.separator.get(), POINT{button.x - 3, button.y});

    ScopedSelect font(dc, bold);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawLine(dc, view.title, RECT{10, 0, 300, 30});

    DrawSteps(dc, view.page, bold, art.underline.get());

    // An out-of-range page still gets page 0's heading, while DrawSteps highlights nothing.
    const int page = view.page >= 0 && view.page < 3 ? view.page : 0;
    DrawSectionHeading(dc, kHeadings[page], layout, bold, art.rule.get());
    SetTextColor(dc, RGB(0, 0, 0));
    if (page == 1) {
        DrawLine(dc, WithProduct(L"正在安装%s，请稍候...", view.productName), RECT{25, 285, 350, 303});
        DrawProgress(dc, view.progress, art.progress.get());
    } else if (page == 2) {
        const wchar_t* format = view.failed ? kInstallFailedFormat : L"%s安装完成，单击“完成”退出。";
        DrawLine(dc, WithProduct(format, view.productName), RECT{25, 275, 450, 293});
    }
}
