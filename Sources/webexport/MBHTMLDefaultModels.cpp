#include "webexport/MBHTMLModel.h"

namespace orvel {

// "Black (Outlined)", "White (Outlined)" and "Grey (Solid)", with French as their one
// published language.
const char* const MBHTMLModel::xmlDefaultModels = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<OrvelStruct version="1.0">

<list>
	<dictionary>
		<key>HighlightTextColor_b</key>
		<double>1.000000000000000</double>
		<key>HighlightTextColor_g</key>
		<double>1.000000000000000</double>
		<key>HighlightTextColor_r</key>
		<double>1.000000000000000</double>
		<key>SelectionColor_b</key>
		<double>0.707306504249573</double>
		<key>SelectionColor_g</key>
		<double>0.309500306844711</double>
		<key>SelectionColor_r</key>
		<double>0.732484102249146</double>
		<key>exportOnlineShop</key>
		<integer>0</integer>
		<key>firstMediaMetadataIsUsedForTitle</key>
		<integer>0</integer>
		<key>imageConvertOn</key>
		<integer>1</integer>
		<key>imageDestImageFormat</key>
		<dictionary>
			<key>index</key>
			<integer>2</integer>
			<key>string</key>
			<string>jpg</string>
		</dictionary>
		<key>imageQuality</key>
		<double>0.750000000000000</double>
		<key>imageQualityField</key>
		<string>75</string>
		<key>imageScaleHeight</key>
		<string>480</string>
		<key>imageScaleMethod</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string>Bilinéaire (rapide)</string>
		</dictionary>
		<key>imageScaleMode</key>
		<dictionary>
			<key>index</key>
			<integer>2</integer>
			<key>string</key>
			<string>Largeur%2fHauteur max. </string>
		</dictionary>
		<key>imageScaleOn</key>
		<integer>1</integer>
		<key>imageScaleWidth</key>
		<string>640</string>
		<key>imageWaterMarkPos</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string>Gauche%2fEn haut</string>
		</dictionary>
		<key>imageWatermarkFileName</key>
		<string></string>
		<key>imageWatermarkOffX</key>
		<string></string>
		<key>imageWatermarkOffY</key>
		<string></string>
		<key>imageWatermarkOn</key>
		<integer>0</integer>
		<key>languagesList</key>
		<list>
			<dictionary>
				<key>Add to cart</key>
				<string>Add to cart</string>
				<key>Detail</key>
				<string>Details</string>
				<key>Option</key>
				<string>Options</string>
				<key>Price</key>
				<string>Price</string>
				<key>Proceed to checkout</key>
				<string>Proceed to checkout</string>
				<key>Quantity</key>
				<string>Quantity</string>
				<key>__enabled</key>
				<integer>0</integer>
				<key>__lang</key>
				<string>en</string>
				<key>back to group</key>
				<string>show all</string>
				<key>element</key>
				<string>element</string>
				<key>elements</key>
				<string>elements</string>
				<key>group</key>
				<string>group</string>
				<key>groups</key>
				<string>groups</string>
				<key>next</key>
				<string>next</string>
				<key>previous</key>
				<string>previous</string>
			</dictionary>
			<dictionary>
				<key>Add to cart</key>
				<string>Ajouter au panier</string>
				<key>Detail</key>
				<string>Détail</string>
				<key>Option</key>
				<string>Options</string>
				<key>Price</key>
				<string>Prix</string>
				<key>Proceed to checkout</key>
				<string>Passer la commande</string>
				<key>Quantity</key>
				<string>Quantité</string>
				<key>__enabled</key>
				<integer>1</integer>
				<key>__lang</key>
				<string>fr</string>
				<key>back to group</key>
				<string>tout montrer</string>
				<key>element</key>
				<string>élément</string>
				<key>elements</key>
				<string>éléments</string>
				<key>group</key>
				<string>groupe</string>
				<key>groups</key>
				<string>groupes</string>
				<key>next</key>
				<string>prochain</string>
				<key>previous</key>
				<string>précédent</string>
			</dictionary>
			<dictionary>
				<key>Add to cart</key>
				<string>Zum Einkaufswagen hinzufügen</string>
				<key>Detail</key>
				<string>Details</string>
				<key>Option</key>
				<string>Optionen</string>
				<key>Price</key>
				<string>Preis</string>
				<key>Proceed to checkout</key>
				<string>zur Kasse gehen</string>
				<key>Quantity</key>
				<string>Menge</string>
				<key>__enabled</key>
				<integer>0</integer>
				<key>__lang</key>
				<string>de</string>
				<key>back to group</key>
				<string>zurück zur Gruppe</string>
				<key>element</key>
				<string>Element</string>
				<key>elements</key>
				<string>Elemente</string>
				<key>group</key>
				<string>Gruppe</string>
				<key>groups</key>
				<string>Gruppen</string>
				<key>next</key>
				<string>zum nächsten</string>
				<key>previous</key>
				<string>zurück</string>
			</dictionary>
		</list>
		<key>leftBottomText</key>
		<string>Powered by Quillframe</string>
		<key>leftBottomURL</key>
		<string></string>
		<key>logoImageDesc</key>
		<string></string>
		<key>logoImageURL</key>
		<string></string>
		<key>mainTextColor_b</key>
		<double>0.662420392036438</double>
		<key>mainTextColor_g</key>
		<double>0.662420392036438</double>
		<key>mainTextColor_r</key>
		<double>0.662420392036438</double>
		<key>metadataModeDisplay</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string>Vue vignettes</string>
		</dictionary>
		<key>modelName</key>
		<string>Black (Outlined)</string>
		<key>movieCodec</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string>Quicktime Movie</string>
		</dictionary>
		<key>movieConvertOn</key>
		<integer>0</integer>
		<key>movieScaleHeight</key>
		<string>480</string>
		<key>movieScaleMethod</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string>Bilinéaire (rapide)</string>
		</dictionary>
		<key>movieScaleMode</key>
		<dictionary>
			<key>index</key>
			<integer>2</integer>
			<key>string</key>
			<string>Largeur%2fHauteur max. </string>
		</dictionary>
		<key>movieScaleOn</key>
		<integer>0</integer>
		<key>movieScaleWidth</key>
		<string>640</string>
		<key>movieWaterMarkPos</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string> Gauche%2fEn haut</string>
		</dictionary>
		<key>movieWatermarkFileName</key>
		<string></string>
		<key>movieWatermarkOffX</key>
		<string></string>
		<key>movieWatermarkOffY</key>
		<string></string>
		<key>movieWatermarkOn</key>
		<integer>0</integer>
		<key>movieWriteSoundChannel</key>
		<integer>1</integer>
		<key>pageBackgroundColor_b</key>
		<double>0.000000000000000</double>
		<key>pageBackgroundColor_g</key>
		<double>0.000000000000000</double>
		<key>pageBackgroundColor_r</key>
		<double>0.000000000000000</double>
		<key>pageBorderColor_b</key>
		<double>0.000000000000000</double>
		<key>pageBorderColor_g</key>
		<double>0.000000000000000</double>
		<key>pageBorderColor_r</key>
		<double>0.000000000000000</double>
		<key>pageBorderSize</key>
		<string>10</string>
		<key>pageWidth</key>
		<string>980</string>
		<key>previewImageHeight</key>
		<string>120</string>
		<key>previewImageWidth</key>
		<string>160</string>
		<key>rightBottomText</key>
		<string></string>
		<key>rightBottomURL</key>
		<string></string>
		<key>shopCustomURL</key>
		<string></string>
		<key>shopMethodDBPaypalButtonID</key>
		<integer>0</integer>
		<key>shopPaypalCurrency</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string>Australian Dollars (A $)</string>
		</dictionary>
		<key>shopPaypalID</key>
		<string></string>
		<key>shopSendToCustomURL</key>
		<integer>0</integer>
		<key>shopSendToPaypal</key>
		<integer>1</integer>
		<key>showLabelsForClipMetadata</key>
		<integer>1</integer>
		<key>solidColor</key>
		<dictionary>
			<key>index</key>
			<integer>1</integer>
			<key>string</key>
			<string>Filaire</string>
		</dictionary>
		<key>useTabsForFirstLevel</key>
		<integer>1</integer>
	</dictionary>
	<dictionary>
		<key>HighlightTextColor_b</key>
		<double>0.000000000000000</double>
		<key>HighlightTextColor_g</key>
		<double>0.000000000000000</double>
		<key>HighlightTextColor_r</key>
		<double>0.000000000000000</double>
		<key>SelectionColor_b</key>
		<double>0.596520364284515</double>
		<key>SelectionColor_g</key>
		<double>0.007456504274160</double>
		<key>SelectionColor_r</key>
		<double>0.633802831172943</double>
		<key>exportOnlineShop</key>
		<integer>0</integer>
		<key>firstMediaMetadataIsUsedForTitle</key>
		<integer>0</integer>
		<key>imageConvertOn</key>
		<integer>1</integer>
		<key>imageDestImageFormat</key>
		<dictionary>
			<key>index</key>
			<integer>2</integer>
			<key>string</key>
			<string>jpg</string>
		</dictionary>
		<key>imageQuality</key>
		<double>0.750000000000000</double>
		<key>imageQualityField</key>
		<string>75</string>
		<key>imageScaleHeight</key>
		<string>480</string>
		<key>imageScaleMethod</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string>Bilinéaire (rapide)</string>
		</dictionary>
		<key>imageScaleMode</key>
		<dictionary>
			<key>index</key>
			<integer>2</integer>
			<key>string</key>
			<string>Largeur%2fHauteur max. </string>
		</dictionary>
		<key>imageScaleOn</key>
		<integer>1</integer>
		<key>imageScaleWidth</key>
		<string>640</string>
		<key>imageWaterMarkPos</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string>Gauche%2fEn haut</string>
		</dictionary>
		<key>imageWatermarkFileName</key>
		<string></string>
		<key>imageWatermarkOffX</key>
		<string></string>
		<key>imageWatermarkOffY</key>
		<string></string>
		<key>imageWatermarkOn</key>
		<integer>0</integer>
		<key>languagesList</key>
		<list>
			<dictionary>
				<key>Add to cart</key>
				<string>Add to cart</string>
				<key>Detail</key>
				<string>Details</string>
				<key>Option</key>
				<string>Options</string>
				<key>Price</key>
				<string>Price</string>
				<key>Proceed to checkout</key>
				<string>Proceed to checkout</string>
				<key>Quantity</key>
				<string>Quantity</string>
				<key>__enabled</key>
				<integer>0</integer>
				<key>__lang</key>
				<string>en</string>
				<key>back to group</key>
				<string>show all</string>
				<key>element</key>
				<string>element</string>
				<key>elements</key>
				<string>elements</string>
				<key>group</key>
				<string>group</string>
				<key>groups</key>
				<string>groups</string>
				<key>next</key>
				<string>next</string>
				<key>previous</key>
				<string>previous</string>
			</dictionary>
			<dictionary>
				<key>Add to cart</key>
				<string>Ajouter au panier</string>
				<key>Detail</key>
				<string>Détail</string>
				<key>Option</key>
				<string>Options</string>
				<key>Price</key>
				<string>Prix</string>
				<key>Proceed to checkout</key>
				<string>Passer la commande</string>
				<key>Quantity</key>
				<string>Quantité</string>
				<key>__enabled</key>
				<integer>1</integer>
				<key>__lang</key>
				<string>fr</string>
				<key>back to group</key>
				<string>tout montrer</string>
				<key>element</key>
				<string>élément</string>
				<key>elements</key>
				<string>éléments</string>
				<key>group</key>
				<string>groupe</string>
				<key>groups</key>
				<string>groupes</string>
				<key>next</key>
				<string>prochain</string>
				<key>previous</key>
				<string>précédent</string>
			</dictionary>
			<dictionary>
				<key>Add to cart</key>
				<string>Zum Einkaufswagen hinzufügen</string>
				<key>Detail</key>
				<string>Details</string>
				<key>Option</key>
				<string>Optionen</string>
				<key>Price</key>
				<string>Preis</string>
				<key>Proceed to checkout</key>
				<string>zur Kasse gehen</string>
				<key>Quantity</key>
				<string>Menge</string>
				<key>__enabled</key>
				<integer>0</integer>
				<key>__lang</key>
				<string>de</string>
				<key>back to group</key>
				<string>zurück zur Gruppe</string>
				<key>element</key>
				<string>Element</string>
				<key>elements</key>
				<string>Elemente</string>
				<key>group</key>
				<string>Gruppe</string>
				<key>groups</key>
				<string>Gruppen</string>
				<key>next</key>
				<string>zum nächsten</string>
				<key>previous</key>
				<string>zurück</string>
			</dictionary>
		</list>
		<key>leftBottomText</key>
		<string>Powered by Quillframe</string>
		<key>leftBottomURL</key>
		<string></string>
		<key>logoImageDesc</key>
		<string></string>
		<key>logoImageURL</key>
		<string></string>
		<key>mainTextColor_b</key>
		<double>0.121019110083580</double>
		<key>mainTextColor_g</key>
		<double>0.121019110083580</double>
		<key>mainTextColor_r</key>
		<double>0.121019110083580</double>
		<key>metadataModeDisplay</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string>Vue vignettes</string>
		</dictionary>
		<key>modelName</key>
		<string>White (Outlined)</string>
		<key>movieCodec</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string>Quicktime Movie</string>
		</dictionary>
		<key>movieConvertOn</key>
		<integer>0</integer>
		<key>movieScaleHeight</key>
		<string>480</string>
		<key>movieScaleMethod</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string>Bilinéaire (rapide)</string>
		</dictionary>
		<key>movieScaleMode</key>
		<dictionary>
			<key>index</key>
			<integer>2</integer>
			<key>string</key>
			<string>Largeur%2fHauteur max. </string>
		</dictionary>
		<key>movieScaleOn</key>
		<integer>0</integer>
		<key>movieScaleWidth</key>
		<string>640</string>
		<key>movieWaterMarkPos</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string> Gauche%2fEn haut</string>
		</dictionary>
		<key>movieWatermarkFileName</key>
		<string></string>
		<key>movieWatermarkOffX</key>
		<string></string>
		<key>movieWatermarkOffY</key>
		<string></string>
		<key>movieWatermarkOn</key>
		<integer>0</integer>
		<key>movieWriteSoundChannel</key>
		<integer>1</integer>
		<key>pageBackgroundColor_b</key>
		<double>1.000000000000000</double>
		<key>pageBackgroundColor_g</key>
		<double>1.000000000000000</double>
		<key>pageBackgroundColor_r</key>
		<double>1.000000000000000</double>
		<key>pageBorderColor_b</key>
		<double>1.000000000000000</double>
		<key>pageBorderColor_g</key>
		<double>1.000000000000000</double>
		<key>pageBorderColor_r</key>
		<double>1.000000000000000</double>
		<key>pageBorderSize</key>
		<string>10</string>
		<key>pageWidth</key>
		<string>980</string>
		<key>previewImageHeight</key>
		<string>120</string>
		<key>previewImageWidth</key>
		<string>160</string>
		<key>rightBottomText</key>
		<string></string>
		<key>rightBottomURL</key>
		<string></string>
		<key>shopCustomURL</key>
		<string></string>
		<key>shopMethodDBPaypalButtonID</key>
		<integer>0</integer>
		<key>shopPaypalCurrency</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string>Australian Dollars (A $)</string>
		</dictionary>
		<key>shopPaypalID</key>
		<string></string>
		<key>shopSendToCustomURL</key>
		<integer>0</integer>
		<key>shopSendToPaypal</key>
		<integer>1</integer>
		<key>showLabelsForClipMetadata</key>
		<integer>1</integer>
		<key>solidColor</key>
		<dictionary>
			<key>index</key>
			<integer>1</integer>
			<key>string</key>
			<string>Filaire</string>
		</dictionary>
		<key>useTabsForFirstLevel</key>
		<integer>1</integer>
	</dictionary>
	<dictionary>
		<key>HighlightTextColor_b</key>
		<double>1.000000000000000</double>
		<key>HighlightTextColor_g</key>
		<double>1.000000000000000</double>
		<key>HighlightTextColor_r</key>
		<double>1.000000000000000</double>
		<key>SelectionColor_b</key>
		<double>1.000000000000000</double>
		<key>SelectionColor_g</key>
		<double>0.623529434204102</double>
		<key>SelectionColor_r</key>
		<double>0.988235294818878</double>
		<key>exportOnlineShop</key>
		<integer>0</integer>
		<key>firstMediaMetadataIsUsedForTitle</key>
		<integer>0</integer>
		<key>imageConvertOn</key>
		<integer>1</integer>
		<key>imageDestImageFormat</key>
		<dictionary>
			<key>index</key>
			<integer>2</integer>
			<key>string</key>
			<string>jpg</string>
		</dictionary>
		<key>imageQuality</key>
		<double>0.750000000000000</double>
		<key>imageQualityField</key>
		<string>75</string>
		<key>imageScaleHeight</key>
		<string>480</string>
		<key>imageScaleMethod</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string>Bilinéaire (rapide)</string>
		</dictionary>
		<key>imageScaleMode</key>
		<dictionary>
			<key>index</key>
			<integer>2</integer>
			<key>string</key>
			<string>Largeur%2fHauteur max. </string>
		</dictionary>
		<key>imageScaleOn</key>
		<integer>1</integer>
		<key>imageScaleWidth</key>
		<string>640</string>
		<key>imageWaterMarkPos</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string>Gauche%2fEn haut</string>
		</dictionary>
		<key>imageWatermarkFileName</key>
		<string></string>
		<key>imageWatermarkOffX</key>
		<string></string>
		<key>imageWatermarkOffY</key>
		<string></string>
		<key>imageWatermarkOn</key>
		<integer>0</integer>
		<key>languagesList</key>
		<list>
			<dictionary>
				<key>Add to cart</key>
				<string>Add to cart</string>
				<key>Detail</key>
				<string>Details</string>
				<key>Option</key>
				<string>Options</string>
				<key>Price</key>
				<string>Price</string>
				<key>Proceed to checkout</key>
				<string>Proceed to checkout</string>
				<key>Quantity</key>
				<string>Quantity</string>
				<key>__enabled</key>
				<integer>0</integer>
				<key>__lang</key>
				<string>en</string>
				<key>back to group</key>
				<string>show all</string>
				<key>element</key>
				<string>element</string>
				<key>elements</key>
				<string>elements</string>
				<key>group</key>
				<string>group</string>
				<key>groups</key>
				<string>groups</string>
				<key>next</key>
				<string>next</string>
				<key>previous</key>
				<string>previous</string>
			</dictionary>
			<dictionary>
				<key>Add to cart</key>
				<string>Ajouter au panier</string>
				<key>Detail</key>
				<string>Détail</string>
				<key>Option</key>
				<string>Options</string>
				<key>Price</key>
				<string>Prix</string>
				<key>Proceed to checkout</key>
				<string>Passer la commande</string>
				<key>Quantity</key>
				<string>Quantité</string>
				<key>__enabled</key>
				<integer>1</integer>
				<key>__lang</key>
				<string>fr</string>
				<key>back to group</key>
				<string>tout montrer</string>
				<key>element</key>
				<string>élément</string>
				<key>elements</key>
				<string>éléments</string>
				<key>group</key>
				<string>groupe</string>
				<key>groups</key>
				<string>groupes</string>
				<key>next</key>
				<string>prochain</string>
				<key>previous</key>
				<string>précédent</string>
			</dictionary>
			<dictionary>
				<key>Add to cart</key>
				<string>Zum Einkaufswagen hinzufügen</string>
				<key>Detail</key>
				<string>Details</string>
				<key>Option</key>
				<string>Optionen</string>
				<key>Price</key>
				<string>Preis</string>
				<key>Proceed to checkout</key>
				<string>zur Kasse gehen</string>
				<key>Quantity</key>
				<string>Menge</string>
				<key>__enabled</key>
				<integer>0</integer>
				<key>__lang</key>
				<string>de</string>
				<key>back to group</key>
				<string>zurück zur Gruppe</string>
				<key>element</key>
				<string>Element</string>
				<key>elements</key>
				<string>Elemente</string>
				<key>group</key>
				<string>Gruppe</string>
				<key>groups</key>
				<string>Gruppen</string>
				<key>next</key>
				<string>zum nächsten</string>
				<key>previous</key>
				<string>zurück</string>
			</dictionary>
		</list>
		<key>leftBottomText</key>
		<string>Powered by Quillframe</string>
		<key>leftBottomURL</key>
		<string></string>
		<key>logoImageDesc</key>
		<string></string>
		<key>logoImageURL</key>
		<string></string>
		<key>mainTextColor_b</key>
		<double>0.796078443527222</double>
		<key>mainTextColor_g</key>
		<double>0.796078443527222</double>
		<key>mainTextColor_r</key>
		<double>0.796078443527222</double>
		<key>metadataModeDisplay</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string>Vue vignettes</string>
		</dictionary>
		<key>modelName</key>
		<string>Grey (Solid)</string>
		<key>movieCodec</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string>Quicktime Movie</string>
		</dictionary>
		<key>movieConvertOn</key>
		<integer>0</integer>
		<key>movieScaleHeight</key>
		<string>480</string>
		<key>movieScaleMethod</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string>Bilinéaire (rapide)</string>
		</dictionary>
		<key>movieScaleMode</key>
		<dictionary>
			<key>index</key>
			<integer>2</integer>
			<key>string</key>
			<string>Largeur%2fHauteur max. </string>
		</dictionary>
		<key>movieScaleOn</key>
		<integer>0</integer>
		<key>movieScaleWidth</key>
		<string>640</string>
		<key>movieWaterMarkPos</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string> Gauche%2fEn haut</string>
		</dictionary>
		<key>movieWatermarkFileName</key>
		<string></string>
		<key>movieWatermarkOffX</key>
		<string></string>
		<key>movieWatermarkOffY</key>
		<string></string>
		<key>movieWatermarkOn</key>
		<integer>0</integer>
		<key>movieWriteSoundChannel</key>
		<integer>1</integer>
		<key>pageBackgroundColor_b</key>
		<double>0.403921574354172</double>
		<key>pageBackgroundColor_g</key>
		<double>0.403921574354172</double>
		<key>pageBackgroundColor_r</key>
		<double>0.403921574354172</double>
		<key>pageBorderColor_b</key>
		<double>0.164705887436867</double>
		<key>pageBorderColor_g</key>
		<double>0.164705887436867</double>
		<key>pageBorderColor_r</key>
		<double>0.164705887436867</double>
		<key>pageBorderSize</key>
		<string>10</string>
		<key>pageWidth</key>
		<string>980</string>
		<key>previewImageHeight</key>
		<string>120</string>
		<key>previewImageWidth</key>
		<string>160</string>
		<key>rightBottomText</key>
		<string></string>
		<key>rightBottomURL</key>
		<string></string>
		<key>shopCustomURL</key>
		<string></string>
		<key>shopMethodDBPaypalButtonID</key>
		<integer>0</integer>
		<key>shopPaypalCurrency</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string>Australian Dollars (A $)</string>
		</dictionary>
		<key>shopPaypalID</key>
		<string></string>
		<key>shopSendToCustomURL</key>
		<integer>0</integer>
		<key>shopSendToPaypal</key>
		<integer>1</integer>
		<key>showLabelsForClipMetadata</key>
		<integer>1</integer>
		<key>solidColor</key>
		<dictionary>
			<key>index</key>
			<integer>0</integer>
			<key>string</key>
			<string>Solide</string>
		</dictionary>
		<key>useTabsForFirstLevel</key>
		<integer>1</integer>
	</dictionary>
</list>

</OrvelStruct>
)xml";

} // namespace orvel
