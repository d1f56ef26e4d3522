#include "platform/linux/TIFFBandHelpers.h"

#include "platform/linux/TIFFBands.h"
#include "platform/linux/TIFFHandle.h"

#include <algorithm>
#include <system_error>

namespace orvel {

std::atomic<int> TIFFBandHelpers::decodesRunning { 0 };

namespace {

// The cores that the running decodes leave to this one beside its own thread, as far as there
// are bands for them.
int helpersWanted(int bandsLeft, int threads)
{
    static const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    int share = cores / std::max(1, TIFFBandHelpers::decodesRunning.load());
    return std::clamp(std::min(share, bandsLeft / 2) - threads, 0, cores);
}

} // namespace

TIFFBandHelpers::TIFFBandHelpers(const TIFFBands& bands, int descriptor, Shrinking shrinking, int64_t helperBytes)
    : m_bands(bands)
    // The same open file, not the path, which may name another file by now.
    , m_ownPath("/proc/self/fd/" + std::to_string(descriptor))
    , m_shrinking(shrinking)
    , m_helperBytes(helperBytes)
{
}

TIFFBandHelpers::~TIFFBandHelpers()
{
    stop();
    for (auto& helper : m_helpers)
        if (helper->thread.joinable())
            helper->thread.join();
}

int TIFFBandHelpers::nextBand()
{
    addHelpers();
    return nextHelperBand();
}

void TIFFBandHelpers::addHelpers()
{
    int wanted = helpersWanted(m_bands.count() - m_next, int(m_helpers.size()) + 1);
    for (; wanted > 0; --wanted) {
        auto memory = DecodeMemoryBudget::Reservation::ifFreeNow(DecodeMemoryBudget::shared(), m_helperBytes);
        if (!memory)
            return;
        m_helpers.push_back(std::make_unique<Helper>());
        Helper& helper = *m_helpers.back();
        helper.memory = std::move(memory);
        const Shrinking& s = m_shrinking;
        helper.shrinker.start(s.sourceWidth, s.sourceHeight, s.out, s.width, s.height, true, false);
        try {
            helper.thread = std::thread([this, &helper] { help(helper); });
        }
        catch (const std::system_error&) {
            m_helpers.pop_back();
            return;
        }
    }
}

// A helper that cannot open the file again leaves its bands to the others.
void TIFFBandHelpers::help(Helper& helper)
{
    std::string message;
    TIFFHandle tiff = openTIFFHandle(m_ownPath, message);
    helper.read
        = !tiff || m_bands.shrink(tiff.get(), [this] { return nextHelperBand(); }, helper.shrinker, message, helper.failure);
    if (!helper.read)
        stop();
}

bool TIFFBandHelpers::joinInto(RowShrinker& shrinker, std::string& failure)
{
    bool read = true;
    for (auto& helper : m_helpers) {
        helper->thread.join();
        if (read && !helper->read) {
            failure = helper->failure;
            read = false;
        }
        shrinker.addSumsOf(helper->shrinker);
    }
    m_helpers.clear();
    return read;
}

} // namespace orvel
