#include "resources/Icons.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <memory>

// The icons live in a static library: their resource block must be pulled in by name.
static void LoadIconResources()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(figura);
        return true;
    }();
    (void)loaded;
}

namespace {

// Command ids that have an icon in figura.qrc (sorted ascending).
constexpr std::array kIconIds{
    32773, 32774, 32775, 32776, 32781, 32785, 32787, 32789,
    32790, 32792, 32793, 32795, 32796, 32798, 32799, 32800,
    32801, 32807, 32810, 32811, 32812, 32815, 32816, 32817,
    32819, 32822, 32824, 32826, 32827, 32828, 32832, 32833,
    32835, 32836, 32838, 32840, 32841, 32842, 32845, 32849,
    32850, 32855, 32857, 32858, 32860, 32861, 32863, 32864,
    32879, 32880, 32881, 32918, 32920, 57600, 57601, 57603,
    57607, 57634, 57635, 57637, 57643, 57644,
};

constexpr bool IsSorted()
{
    for (std::size_t i = 1; i < kIconIds.size(); ++i) {
        if (kIconIds[i - 1] >= kIconIds[i]) {
            return false;
        }
    }
    return true;
}
static_assert(IsSorted(), "kIconIds must be sorted and unique");

// An icon drawn from its SVG file when first shown, at the sizes asked, each size
// kept once drawn. Qt's own SVG icons read every file when made (to check it) and
// again when drawn, and a window icon is drawn in every size up to 128 pixels:
// together about a tenth of the program's start-up.
class SvgIcon : public QIconEngine {
public:
    explicit SvgIcon(QString path) : m_path(std::move(path)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        if (size.isEmpty() || size.width() > 4096 || size.height() > 4096)
            return {};
        const auto slot = [&size](QIcon::Mode m) {
            return (quint64(m) << 32) | (quint64(size.width()) << 16) | quint64(size.height());
        };
        if (const auto it = m_cache.constFind(slot(mode)); it != m_cache.constEnd())
            return *it;
        // The greyed and highlighted forms are made from the normal one, which is
        // kept too: a button that becomes enabled then shows without drawing again.
        QPixmap normal = m_cache.value(slot(QIcon::Normal));
        if (normal.isNull()) {
            normal = Render(size);
            m_cache.insert(slot(QIcon::Normal), normal);
        }
        if (mode == QIcon::Normal || !qobject_cast<QApplication*>(QCoreApplication::instance()))
            return normal;
        QStyleOption option;
        option.palette = QApplication::palette();
        const QPixmap pm = QApplication::style()->generatedIconPixmap(mode, normal, &option);
        m_cache.insert(slot(mode), pm);
        return pm;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // What a window icon is made in: the sizes window lists and title bars show.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    }
    QIconEngine* clone() const override { return new SvgIcon(*this); }
    QString key() const override { return QStringLiteral("FiguraSvgIcon"); }
    bool isNull() override { return m_path.isEmpty(); }

private:
    QPixmap Render(const QSize& size)
    {
        if (!m_renderer)
            m_renderer = std::make_shared<QSvgRenderer>(m_path);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        if (m_renderer->isValid()) {
            QSizeF drawn = m_renderer->defaultSize();
            drawn.scale(size, Qt::KeepAspectRatio);
            QPainter p(&image);
            m_renderer->render(&p, QRectF(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2),
                                          drawn));
        }
        return QPixmap::fromImage(std::move(image));
    }

    QString m_path;
    std::shared_ptr<QSvgRenderer> m_renderer; // read at the first drawing, shared by copies
    QHash<quint64, QPixmap> m_cache;
};

} // namespace

QString IconPath(int commandId)
{
    LoadIconResources();
    if (!std::binary_search(kIconIds.begin(), kIconIds.end(), commandId)) {
        return {};
    }
    return QStringLiteral(":/icons/%1.svg").arg(commandId);
}

QString AppIconPath()
{
    LoadIconResources();
    return QStringLiteral(":/icons/app.svg");
}

QIcon CommandIcon(int commandId)
{
    const QString path = IconPath(commandId);
    return path.isEmpty() ? QIcon() : QIcon(new SvgIcon(path));
}

QIcon AppIcon()
{
    return QIcon(new SvgIcon(AppIconPath()));
}
