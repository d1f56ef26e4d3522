#include "webexport/GalleryText.h"

#include "webexport/TranslatedText.h"

namespace orvel {

namespace {

const TranslatedText texts[] = {
    { "The export was stopped; the gallery is not complete.", "L'exportation a été arrêtée ; la galerie est incomplète.",
        "Der Export wurde abgebrochen; die Galerie ist unvollständig." },
    { "The folder %1 holds files that no gallery export made: choose an empty folder or an earlier gallery.",
        "Le dossier %1 contient des fichiers qu'aucune exportation de galerie n'a créés : choisissez un dossier vide ou une galerie existante.",
        "Der Ordner %1 enthält Dateien, die kein Galerie-Export angelegt hat: Wählen Sie einen leeren Ordner oder eine frühere Galerie." },
    { "Another export is writing into %1.", "Une autre exportation écrit dans %1.", "Ein anderer Export schreibt in %1." },
    { "Cannot make the folder %1.", "Impossible de créer le dossier %1.", "Der Ordner %1 kann nicht angelegt werden." },
    { "Cannot write %1 (%2); the export stopped there.", "Impossible d'écrire %1 (%2) ; l'exportation s'est arrêtée là.",
        "%1 kann nicht geschrieben werden (%2); der Export endete dort." },
    { "No size could be read for %1: its page uses the preview size.",
        "Aucune taille n'a pu être lue pour %1 : sa page utilise la taille de l'aperçu.",
        "Für %1 ließ sich keine Größe lesen: Seine Seite verwendet die Vorschaugröße." },
    { "The movie %1 is linked as its original file, not converted for the web.",
        "Le film %1 est lié sous forme de fichier original, sans conversion pour le web.",
        "Der Film %1 ist als Originaldatei verlinkt, nicht für das Web konvertiert." },
    { "Could not convert %1.", "Impossible de convertir %1.", "%1 konnte nicht konvertiert werden." },
    { "Could not copy %1.", "Impossible de copier %1.", "%1 konnte nicht kopiert werden." },
    { "HTML Export", "Exportation HTML", "HTML-Export" },
    { "This movie is the original file, not converted for the web: if your browser does not play it, download it.",
        "Ce film est le fichier original, non converti pour le web : si votre navigateur ne le lit pas, téléchargez-le.",
        "Dieser Film ist die Originaldatei, nicht für das Web konvertiert: Spielt Ihr Browser ihn nicht ab, laden Sie ihn herunter." },
    { "No language of the model is published: the gallery has no pages.",
        "Aucune langue du modèle n'est publiée : la galerie n'a pas de pages.",
        "Keine Sprache des Modells ist veröffentlicht: Die Galerie hat keine Seiten." },
};

} // namespace

String GalleryText::text(Message message)
{
    return texts[message].current();
}

String GalleryText::format(Message message, const String& first, const String& second)
{
    String line = text(message);
    // The second first, so that a "%2" inside the first argument stays as it is.
    line.replace(String("%2"), second);
    line.replace(String("%1"), first);
    return line;
}

} // namespace orvel
