// Shows the gallery's pictures one after another, five seconds each; a click ends the show.
function startSlideshow(items) {
  if (!items.length) return;
  var shade = document.createElement('div');
  shade.style.cssText = 'position:fixed;left:0;top:0;right:0;bottom:0;background:#222;text-align:center;';
  var picture = document.createElement('img');
  picture.style.cssText = 'max-width:95%;max-height:85%;margin-top:2%;';
  var caption = document.createElement('p');
  shade.appendChild(picture);
  shade.appendChild(caption);
  document.body.appendChild(shade);
  var index = 0;
  function show() {
    var item = items[index];
    picture.src = item.imgSrc;
    caption.innerHTML = item.description;
    index = (index + 1) % items.length;
  }
  show();
  var timer = setInterval(show, 5000);
  shade.onclick = function () { clearInterval(timer); document.body.removeChild(shade); };
}
