#include "platform/EmfDevice.h"

#include "platform/EmfEngine.h"

using namespace emf;
using namespace emf_detail;

// The header goes first but is written last: it counts the records and bytes and
// holds the bounds of everything drawn.
bool CEmfPaintEngine::end()
{
    CEmfDevice& dev = *m_pDev;
    const int res = dev.m_nResolution;
    Record eof(EMR_EOF);
    eof.U32(0).U32(16).U32(20); // no palette; the record's own size last
    Emit(eof);

    // The picture: the whole page, or what was drawn (inclusive device pixels; an
    // empty drawing has right < left). Bounds and frame describe the same area, so
    // readers that place by either put the drawing where it was on the page.
    QRect bounds(QPoint(0, 0), dev.m_size);
    if (dev.m_bFrameToDrawing)
        bounds = m_bounds.isNull() ? QRect(QPoint(0, 0), QPoint(-1, -1)) : m_bounds;
    // The frame in hundredths of a millimetre, inclusive.
    const auto hmm = [res](int px) { return ToLong(double(px) * 2540.0 / res); };
    const QRect frame(QPoint(hmm(bounds.left()), hmm(bounds.top())),
                      QPoint(hmm(bounds.right() + 1) - 1, hmm(bounds.bottom() + 1) - 1));
    // The reference device: whole blocks of five inches (127 mm), so its pixels per
    // millimetre are exactly the resolution's and readers scale without rounding.
    const int blocksX = std::max(1, (dev.m_size.width() + 5 * res - 1) / (5 * res));
    const int blocksY = std::max(1, (dev.m_size.height() + 5 * res - 1) / (5 * res));

    QString description = dev.m_description;
    const int nDescription = description.isEmpty() ? 0 : int(description.size());
    Record head(EMR_HEADER);
    head.Rect(bounds).Rect(frame);
    head.U32(kSignature).U32(0x10000);
    const qsizetype nBytesAt = head.Size();
    head.U32(0).U32(m_nRecords + 1).U16(kHandleCount).U16(0);
    head.U32(quint32(nDescription)).U32(nDescription ? quint32(kHeaderSize) : 0).U32(0);
    head.I32(blocksX * 5 * res).I32(blocksY * 5 * res).I32(blocksX * 127).I32(blocksY * 127);
    head.U32(0).U32(0).U32(0);                                  // no pixel format, no OpenGL
    head.I32(blocksX * 127000).I32(blocksY * 127000);          // micrometres
    head.Utf16(description, nDescription);
    QByteArray header = head.Finish();
    const quint32 total = quint32(header.size() + m_records.size());
    qToLittleEndian(total, header.data() + nBytesAt);
    dev.m_bytes = header + m_records;
    m_records.clear();
    setActive(false);
    return true;
}

// ---- The device ---------------------------------------------------------------------

CEmfDevice::CEmfDevice(QSize size, int resolution)
    : m_size(size.expandedTo(QSize(1, 1))), m_nResolution(resolution > 0 ? resolution : 144),
      m_engine(std::make_unique<CEmfPaintEngine>(this))
{
}

CEmfDevice::~CEmfDevice() = default;

void CEmfDevice::SetDescription(const QString& program, const QString& title)
{
    // Two strings, each ending in a zero, and a further zero.
    m_description = program + QChar(0) + title + QChar(0) + QChar(0);
}

void CEmfDevice::SetFrameToDrawing(bool on) { m_bFrameToDrawing = on; }

QByteArray CEmfDevice::Bytes() const { return m_bytes; }

QPaintEngine* CEmfDevice::paintEngine() const { return m_engine.get(); }

int CEmfDevice::metric(PaintDeviceMetric m) const
{
    switch (m) {
    case PdmWidth: return m_size.width();
    case PdmHeight: return m_size.height();
    case PdmWidthMM: return ToLong(m_size.width() * 25.4 / m_nResolution);
    case PdmHeightMM: return ToLong(m_size.height() * 25.4 / m_nResolution);
    case PdmNumColors: return std::numeric_limits<int>::max();
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return m_nResolution;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    default: return QPaintDevice::metric(m);
    }
}
