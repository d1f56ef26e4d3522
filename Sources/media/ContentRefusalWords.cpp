/*
 * Builds the refusal texts in English, French and German and lets localized choose among them. The
 * texts that name a size take it from pixels, so that it reads alike in the three languages.
 */
#include "media/ContentRefusalWords.h"

#include "platform/linux/Language.h"

#include <string>

namespace orvel {

namespace {

// 4000 and 3000 give "4000 x 3000". The 64-bit parameters let a size beyond the int range, as a
// damaged header may declare, print unchanged.
std::string pixels(int64_t width, int64_t height) { return std::to_string(width) + " x " + std::to_string(height); }

} // namespace

String ContentRefusalWords::empty()
{
    return localized("the file is empty", "le fichier est vide", "die Datei ist leer");
}

String ContentRefusalWords::unreadable()
{
    return localized("damaged, or not a picture of its kind", "endommagé, ou pas une image de ce type",
        "beschädigt oder kein Bild dieser Art");
}

String ContentRefusalWords::unreadableMovie()
{
    return localized("damaged, or not a movie or sound of its kind", "endommagé, ou pas un film ou un son de ce type",
        "beschädigt oder kein Film oder Ton dieser Art");
}

String ContentRefusalWords::unreadableRaw()
{
    return localized("a camera raw file that could not be read", "un fichier brut d'appareil photo qui n'a pas pu être lu",
        "eine Kamera-Rohdatei, die nicht gelesen werden konnte");
}

String ContentRefusalWords::damaged(int64_t width, int64_t height)
{
    std::string size = pixels(width, height);
    // The joined strings are temporaries that live until the end of the return statement, so the
    // pointers from c_str hold while localized runs and the String is made. Kept in a const char*
    // variable, they would dangle.
    return localized(("damaged: its header declares " + size + " pixels, more than the file holds").c_str(),
        ("endommagé : son en-tête déclare " + size + " pixels, plus que le fichier n'en contient").c_str(),
        ("beschädigt: der Kopf gibt " + size + " Pixel an, mehr als die Datei enthält").c_str());
}

String ContentRefusalWords::tooLarge(int64_t width, int64_t height)
{
    std::string size = pixels(width, height);
    // The same lifetime rule holds here: the c_str calls must stay inside this one expression.
    return localized(("too large to show: its " + size + " pixels need more memory than a picture may take").c_str(),
        ("trop grande pour être affichée : ses " + size + " pixels demandent plus de mémoire qu'une image ne peut en prendre")
            .c_str(),
        ("zu groß zum Anzeigen: die " + size + " Pixel brauchen mehr Speicher, als ein Bild belegen darf").c_str());
}

String ContentRefusalWords::framesTooLarge(int64_t width, int64_t height)
{
    std::string size = pixels(width, height);
    // The size is that of one frame, not of the movie as a whole.
    return localized(("damaged: its header declares frames of " + size + " pixels, which no decoder takes").c_str(),
        ("endommagé : son en-tête déclare des images de " + size + " pixels, qu'aucun décodeur ne prend").c_str(),
        ("beschädigt: der Kopf gibt Bilder von " + size + " Pixeln an, die kein Decoder nimmt").c_str());
}

} // namespace orvel
