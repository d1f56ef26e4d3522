#pragma once

namespace orvel {

// Where `key` goes in an ordered map, as a hint for emplace_hint: the end when it lies past the
// last key, so that keys coming in ascending order (a catalogue being read) are placed without
// a search, else its lower bound. `present` tells whether the map holds the key already.
template <typename Map>
typename Map::iterator orderedPlace(Map& map, const typename Map::key_type& key, bool& present)
{
    if (map.empty() || map.rbegin()->first < key) {
        present = false;
        return map.end();
    }
    auto place = map.lower_bound(key);
    present = place != map.end() && !(key < place->first);
    return place;
}

} // namespace orvel
