// Looking layers up by the names rows hold, for passes over many rows: the
// first layer row of each name, by the name's handle, instead of a walk of
// the layer table. Valid while the layer table and the names are unchanged.
#pragma once

#include <vector>

#include "store/drawing_store.h"

namespace velmora {

class LayerIndex {
public:
    explicit LayerIndex(const DrawingStore& store) : layers_(store.layers), first_(store.names.size(), -1) {
        for (std::size_t i = 0; i < layers_.size(); ++i) {
            const auto name = store.names.find(layers_[i].Name);
            if (name && first_[name->id] < 0) first_[name->id] = static_cast<int>(i);
        }
    }
    // The index of the first layer called `name`, or -1.
    int indexOf(NameRef name) const { return name.id < first_.size() ? first_[name.id] : -1; }
    const TLayer* find(NameRef name) const { return at(indexOf(name)); }
    // The layer at an index indexOf gave, or null for -1.
    const TLayer* at(int index) const { return index < 0 ? nullptr : &layers_[static_cast<std::size_t>(index)]; }

private:
    const std::vector<TLayer>& layers_;
    std::vector<int> first_;  // by name handle
};

}  // namespace velmora
