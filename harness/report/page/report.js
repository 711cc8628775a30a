document.getElementById('only-problems').addEventListener('change', function (e) {
  document.getElementById('matrix').classList.toggle('only-problems', e.target.checked);
});
window.addEventListener('load', function () {
  var matrix = document.getElementById('matrix');
  if (matrix) document.body.setAttribute('data-matrix-width', String(matrix.offsetWidth));
  var images = document.querySelectorAll('figure img');
  for (var i = 0; i < images.length; ++i)
    if (!images[i].complete || images[i].naturalWidth === 0)
      document.getElementById('page-errors').textContent += 'picture did not load: ' + images[i].alt + '\n';
});
