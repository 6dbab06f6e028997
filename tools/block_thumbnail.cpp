/*
 * Builds a block thumbnail from an item list the host writes. thumbnailFromItemList reads the list
 * into the store. Only when reading gives a result does it cap oversized curves, render the
 * picture and make the count text. thumbnailFromHost first takes layers from the host, then has
 * the host write the list under a listing lock, and reads it through thumbnailFromItemList.
 */
#include "tools/block_thumbnail.h"

#include "geometry/normalization_sequence.h"

namespace velmora {

BlockThumbnail thumbnailFromItemList(DrawingStore& store, const std::filesystem::path& itemList, int width,
                                     int height, double fillRatio, int colorMode) {
    BlockThumbnail out;
    out.counts = readBlockItemList(store, itemList);
    // On no result, the thumbnail and count text keep their defaults.
    if (!out.counts.result) return out;
    // The host writes the list from whatever the block holds.
    refuseOversizedCurves(store);
    out.thumbnail = makeThumbnail(store, width, height, fillRatio, colorMode);
    out.countText = countText(out.counts.attributes, out.counts.items);
    return out;
}

HostThumbnailFailure thumbnailFromHost(HostLink& link, DrawingStore& store, const std::u16string& name,
                                       int listingTimeoutSeconds, int width, int height, BlockThumbnail& out) {
    std::unique_ptr<InanoCADApplication> application = connectHost(link, false);
    if (!application) return HostThumbnailFailure::NoHost;
    importHostLayers(store, *application->currentDocument());
    application.reset();  // every host action connects anew
    // The lock is held until the function returns, covering both the listing and the reading.
    const ListingLock listing{std::chrono::seconds(listingTimeoutSeconds)};
    if (!makeBlockItemList(link, name, listingTimeoutSeconds)) return HostThumbnailFailure::NotListed;
    // None is returned once the list is made, even if reading it gave no result; out.counts.result
    // says which.
    out = thumbnailFromItemList(store, link.programFolder / kBlockItemListName, width, height);
    return HostThumbnailFailure::None;
}

}  // namespace velmora
