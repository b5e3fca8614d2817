#include "ui/shell/navigation.h"
#include "ui/screens/cloud_provider_screen.h"

#include "core/drives/cloud_drive.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/expandable_box.h"
#include "ui/widgets/fading_label.h"
#include "ui/widgets/fading_scroll_view.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace orvelle::ui {

namespace {

constexpr int kPageMargin = 24;
constexpr int kTitleGap = 16;
constexpr int kExplanationInset = 32;
constexpr int kProviderGap = 8;
constexpr int kFolderGap = 8;

}  // namespace

QList<CloudProvider> cloudProviders(const CloudDrivePathMap& drives)
{
    QList<CloudProvider> providers;
    providers.reserve(drives.size());
    for (auto it = drives.cbegin(); it != drives.cend(); ++it)
        providers.append({cloud_drive::mapKeyToName(it.key()), it.value()});
    // QString's own order compares UTF-16 code units, without locale or case folding.
    std::stable_sort(providers.begin(), providers.end(),
                     [](const CloudProvider& a, const CloudProvider& b) { return a.name < b.name; });
    return providers;
}

CloudProviderScreen::CloudProviderScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cloudProviderScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, 0);
    layout->setSpacing(kTitleGap);
    auto* title = new QLabel(screenTitle(kCloudProvidersIndex), this);
    applyTextStyle(title, TextStyle::pageTitle);
    layout->addWidget(title);

    auto* explanation = new QLabel(tr("Detected cloud providers are shown here. If you create a link from a subfolder "
                                      "of a detected cloud provider it will be replaced with a placeholder in the link."));
    explanation->setObjectName(QStringLiteral("explanation"));
    applyTextStyle(explanation, TextStyle::caption);
    explanation->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    explanation->setWordWrap(true);
    explanation->setContentsMargins(kExplanationInset, 0, kExplanationInset, 0);

    const QList<CloudProvider> providers = cloudProviders(appState().cloudDrivePaths);
    if (providers.isEmpty()) {
        layout->addWidget(explanation);
        layout->addWidget(new EmptyState(tr("No cloud providers detected"),
                                         tr("Installed and detected cloud providers will be shown here."), this),
                          1);
        return;
    }

    // The explanation scrolls with the providers: the page is one scrolling column.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // Room on the right keeps the boxes off the scroll bar, room below lets the last one scroll
    // clear of the fading edge.
    column->setContentsMargins(0, 0, kProviderGap, kPageMargin);
    column->setSpacing(kProviderGap);
    column->addWidget(explanation);
    for (const CloudProvider& provider : providers)
        column->addWidget(makeBox(provider));
    column->addStretch(1);
    auto* scroll = pageScrollArea(content, screenTitle(kCloudProvidersIndex));
    layout->addWidget(new FadingSingleChildScrollView(scroll, Qt::Vertical, this), 1);
}

QWidget* CloudProviderScreen::makeBox(const CloudProvider& provider)
{
    auto* name = new FadingLabel(1);
    name->setText(provider.name);
    const QStringList folders = provider.rootFolders;
    auto* box = new ExpandableBox(name, [folders] {
        auto* body = new QWidget;
        auto* list = new QVBoxLayout(body);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(kFolderGap);
        for (const QString& folder : folders) {
            auto* line = new QLabel(folder, body);
            applyTextStyle(line, TextStyle::body);
            line->setTextInteractionFlags(Qt::TextSelectableByMouse);
            line->setWordWrap(true);
            list->addWidget(line);
        }
        return body;
    });
    boxes_.append(box);
    return box;
}

}  // namespace orvelle::ui
