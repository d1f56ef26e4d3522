// Puts the medium of a media page on its stage: an <img> for a picture, a <video> for a movie
// (MP4/H.264 or WebM, which browsers play). The small pictures below the stage swap it.
(function () {
	"use strict";

	function stage() {
		return document.getElementById("qf-stage");
	}

	function clear(element) {
		while (element.firstChild)
			element.removeChild(element.firstChild);
	}

	function sized(element, width, height) {
		if (width > 0)
			element.setAttribute("width", String(width));
		if (height > 0)
			element.setAttribute("height", String(height));
		return element;
	}

	function qfInsertImage(url, width, height) {
		var target = stage();
		if (!target)
			return;
		var image = sized(document.createElement("img"), width, height);
		image.alt = "";
		image.decoding = "async";
		image.src = url;
		clear(target);
		target.appendChild(image);
	}

	function qfQTInsertMovie(url, width, height) {
		var target = stage();
		if (!target)
			return;
		var movie = sized(document.createElement("video"), width, height);
		movie.controls = true;
		movie.preload = "metadata";
		movie.playsInline = true;
		movie.src = url;
		var link = document.createElement("a");
		link.href = url;
		link.textContent = url.substring(url.lastIndexOf("/") + 1);
		movie.appendChild(link);
		clear(target);
		target.appendChild(movie);
	}

	var inserters = { qfInsertImage: qfInsertImage, qfQTInsertMovie: qfQTInsertMovie };

	function number(text) {
		var value = parseInt(text, 10);
		return isNaN(value) ? 0 : value;
	}

	function start() {
		var target = stage();
		if (target && target.getAttribute("data-src")) {
			var width = number(target.getAttribute("data-width"));
			// The height carries the 16 pixels of a movie's controller.
			var height = number(target.getAttribute("data-height")) - 16;
			if (target.getAttribute("data-hide") === "imageBlock")
				qfQTInsertMovie(target.getAttribute("data-src"), width, height);
			else
				qfInsertImage(target.getAttribute("data-src"), width, height);
		}
		var links = document.querySelectorAll("a.qf-alternative");
		for (var i = 0; i < links.length; ++i) {
			links[i].addEventListener("click", function (event) {
				var insert = inserters[this.getAttribute("data-insert")];
				if (!insert)
					return;
				event.preventDefault();
				insert(this.href, number(this.getAttribute("data-width")) - 10,
					number(this.getAttribute("data-height")) - 16);
			});
		}
	}

	window.qfInsertImage = qfInsertImage;
	window.qfQTInsertMovie = qfQTInsertMovie;
	if (document.readyState === "loading")
		document.addEventListener("DOMContentLoaded", start);
	else
		start();
})();
